// What the status strip says while a file comes in: which file of the run,
// how much of it, how fast and how long it still takes. The run measures,
// these functions word it; the speed comes from the host's clock, so tests
// script it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/host.h"
#include "net/tvnetget.h"

namespace tv {

class ProgressSink;

struct FileProgress {
    int file = 0;                // counted from 1
    int files = 0;               // rows of the run
    std::int64_t bytes = 0;      // of the current file so far
    std::int64_t total = -1;     // its whole size; below 1: unknown
    double bytesPerSecond = -1;  // below 0: not known yet
};

// 950 B, 12.3 kB, 4.56 MB, 1.23 GB (powers of 1000, as the speed).
std::string ByteCountText(std::int64_t bytes);
// 0:09, 12:34, 1:02:03.
std::string DurationText(std::int64_t seconds);
// A progress in words: the bytes (of the whole size when it is known), the
// speed and the time left; "" where not known yet.
struct ProgressWords {
    std::string bytes, speed, left;
};
ProgressWords ProgressTexts(const FileProgress& p);
// The caption and shorter forms of it, longest first, each with the file's
// number, the speed and the time left where they are known; the strip shows
// the longest that fits.
std::vector<std::string> ProgressCaptions(const FileProgress& p);

// For the length of one read: takes the engine's status events, measures the
// file being written and tells the strip. The owner's observer is put back
// on destruction.
class ReadProgressWatch : public NetObserver {
  public:
    // held: what the file holds before the read, when the caller knows it
    // (-1: measured).
    ReadProgressWatch(Host& host, TvNetGet& net, ProgressSink& status, int fd, int file, int files,
                      std::int64_t total, std::int64_t held = -1);
    ~ReadProgressWatch() override;
    ReadProgressWatch(const ReadProgressWatch&) = delete;
    ReadProgressWatch& operator=(const ReadProgressWatch&) = delete;

    void StatusChanged() override;
    void StatusChangedPer() override;
    // Called once, at the first status that finds some bytes in the file
    // while the engine holds fewer than the whole size: the body did not come
    // in one piece.
    void onShort(std::function<void()> call) { onShort_ = std::move(call); }
    // Told every measure too, beside the strip.
    void onProgress(std::function<void(const FileProgress&)> call) {
        onProgress_ = std::move(call);
    }

  private:
    std::int64_t fileBytes() const;

    Host& host_;
    TvNetGet& net_;
    ProgressSink& status_;
    NetObserver* previous_;
    int fd_;
    FileProgress p_;
    std::int64_t startBytes_;  // what a resumed file held before this read
    Host::Clock::time_point start_;
    std::function<void()> onShort_;
    std::function<void(const FileProgress&)> onProgress_;
};

}  // namespace tv
