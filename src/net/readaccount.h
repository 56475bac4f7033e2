// The chunk accounting of a body read, apart from where the bytes come from
// and where they go: bytes pass in whole 256-byte chunks, `max` ends the read
// at a chunk boundary, Ignore drops the chunk whose write failed, a stop acts
// at the chunk it was asked at, and the statuses come one per chunk for the
// first 64 and then spaced by time, with the percent against the length or
// `max`. No curl and no file here: the engine hands in a target for the
// bytes and a port for statuses and the stop flag, so tests drive it from
// tables with a scripted host and clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/tvperftimer.h"

namespace tv {

class Host;
class RateLimit;

// The unit in which reads are counted.
inline constexpr std::size_t kReadChunk = 256;
// The first statuses of a read come one per chunk, as a reader that takes 256
// bytes at a time gives them; after these they are spaced by time, so a big
// body costs a handful of statuses, not one per 256 bytes.
inline constexpr int kExactStatuses = 64;

// The bytes at which a read with this `max` ends: the first multiple of 256
// above it; -1 (no limit) for a negative max.
long long ReadLimitFor(int max);

// How much room a read into memory reserves up front: the Content-Length
// (urlSize > 0), no more than the limit (-1: none), and never above 2 GB,
// since the length is only a claim.
long long ReadReserveFor(long long limit, std::int64_t urlSize);

// The percent of total in size (size >= 1), rounded halves to even; past 100
// when more came than the length said, held at the largest an int carries.
int ReadPercent(long long size, long long total);

// A rate in kB/s with one decimal, without it when it is whole: "12.3", "4".
std::string ReadRateText(double kPerSec);

// A status of a read, put in words only when someone reads it: most
// statuses of a download are seen by nobody.
struct ReadStatus {
    long long total = 0;  // bytes read
    int percent = 0;      // the last percent known
    bool sized = false;   // ... is one of this read
    double kPerSec = -1;  // the last rate known; below 0: none yet
};
// "reading url: 1024 bytes read (50%) 12.3k", "??" for a percent not known
// and no figure before the "k" for a rate not known.
std::string ReadStatusText(const ReadStatus& s);

// Where passed-on bytes go: the text in memory or a file.
class ChunkTarget {
  public:
    virtual ~ChunkTarget() = default;
    // Writes a, then b, at offset `at` of the target (counted from where the
    // read began). 0 when all went; otherwise the errno of the failure, with
    // `written` saying how many of them did.
    virtual int put(long long at, std::string_view a, std::string_view b, std::size_t& written) = 0;
    // Ends the target `at` bytes past where the read began.
    virtual void cut(long long at) = 0;
};

// The chunk rule itself. Bytes are passed on in whole chunks (the remainder
// waits until more comes or the body ends), and a limit ends the read at a
// chunk boundary, so counts, limits and stops come out as a chunk-by-chunk
// reader would give them. While a hold is set, nothing is counted past it:
// the account shows that chunk's status and looks at the stop flag before it
// moves the hold on, so a block that brings many chunks at once still ends a
// stopped read at the chunk where it was asked. The whole chunks such a block
// brings are written at once all the same, ahead of the count (the engine
// cuts the target back to the count when a read ends with bytes ahead); a
// write that fails ahead is the failure of the chunk where it happened, told
// when the count gets there. The curl write callback feeds it directly;
// everything that asks or shows goes through ReadAccount.
class ChunkSink {
  public:
    explicit ChunkSink(ChunkTarget& target) : target_(target) {}

    // False when a write failed: the whole chunks written before the failure
    // count, every other byte given waits (none is lost) and lastErrno() says
    // why; the caller asks and calls again without new bytes. ignore (the user
    // chose Ignore): the first waiting chunk, the one whose write failed,
    // counts as read but is dropped; the rest is written on.
    bool deliver(const char* p, std::size_t n, bool final, bool ignore = false);

    bool held() const { return holdAt_ >= 0 && total_ >= holdAt_ && !limitReached_; }
    std::size_t waiting() const { return carry_.size() - carryPos_; }

    void setLimit(long long limit) { limit_ = limit; }
    void setHold(long long at) { holdAt_ = at; }

    long long total() const { return total_; }    // bytes read, dropped ones included
    long long passed() const { return passed_; }  // bytes that reached the target
    long long limit() const { return limit_; }
    long long holdAt() const { return holdAt_; }
    bool limitReached() const { return limitReached_; }
    bool ignored() const { return ignored_; }  // a chunk was dropped: a file needs shortening
    // Bytes the target holds past the count (written ahead of a hold).
    std::size_t ahead() const { return ahead_; }
    int lastErrno() const { return lastErrno_; }

  private:
    int putAhead(std::size_t from, std::size_t to, const char* p, std::size_t& written);
    void consume(std::size_t k);
    void keep(const char* p, std::size_t n);
    void clearCarry();

    ChunkTarget& target_;
    long long total_ = 0;
    long long passed_ = 0;
    long long limit_ = -1;   // -1: none
    long long holdAt_ = -1;  // -1: no hold
    bool limitReached_ = false;
    bool ignored_ = false;
    std::string carry_;  // the waiting bytes are carry_ from carryPos_ on
    std::size_t carryPos_ = 0;
    int lastErrno_ = 0;
    std::size_t ahead_ = 0;  // the first waiting bytes that are in the target already
    int aheadErrno_ = 0;     // ... and the failed write right after them
};

// What an account needs of the engine that runs the read.
class ReadPort {
  public:
    virtual ~ReadPort() = default;
    virtual void showStatus(const ReadStatus& status) = 0;
    virtual bool stopAsked() = 0;
    // The user aborted after a failed write: the engine reports its reason.
    virtual void writeAborted(int err) = 0;
};

// A reader that asks for its bytes, block by block (the local file, the
// folder listing).
class BlockSource {
  public:
    virtual ~BlockSource() = default;
    // The size of the next block, at p; 0 at the end; -1 when reading failed.
    virtual long long next(const char*& p) = 0;
};

// One body read: the chunk rule, the statuses, the yields, the stop and the
// Abort/Retry/Ignore question of a failed write. Yields, questions and the
// clock go through the host (may be null: no yields, Abort, the system clock).
class ReadAccount {
  public:
    using Clock = std::chrono::steady_clock;

    ReadAccount(Host* host, ReadPort& port, ChunkTarget& target, int statusIntervalMs);

    // Before the read: the percent is computed against max (>= 0) or the
    // length, max sets the limit, and the first chunk is held.
    void start(int max, std::int64_t urlSize);

    ChunkSink& sink() { return sink_; }
    const ChunkSink& sink() const { return sink_; }
    TvPerfTimer& timer() { return timer_; }
    // The run's speed limit, which the reader keeps to (null: none).
    void setRateLimit(RateLimit* limit) { rateLimit_ = limit; }
    RateLimit* rateLimit() const { return rateLimit_; }

    // Passes bytes on, asking Abort/Retry/Ignore when they cannot be written,
    // and shows the chunks the sink holds at. False on Abort or on a stop.
    bool deliver(const char* p, std::size_t n, bool final);
    // Each of the first chunks gets its own status, yield and look at the stop
    // flag, however many chunks one block brought. False when a stop ends the
    // read at such a chunk.
    bool settleHolds(bool final);
    // After a failed write: asks once per failing chunk until the waiting
    // bytes are written (Retry), dropped chunk by chunk (Ignore), or the user
    // aborts (false).
    bool settleWriteFailure(bool final);

    // Between blocks: the status of what came, a yield; false when a stop
    // ends the read here.
    bool afterBlock();
    // Reads a block source to its end, the limit, a failure or a stop.
    bool pull(BlockSource& source);
    // After the read: the closing status, which always comes when the read
    // succeeded or left bytes unshown.
    void finish(bool ok);

    // A stop was asked: the read ends here, stopped (true).
    bool stopHere();
    bool stopped() const { return stopped_; }

  private:
    void progress(bool force);
    void status(long long total);
    void yieldThrottled();
    Clock::time_point now() const;

    Host* host_;
    RateLimit* rateLimit_ = nullptr;
    ReadPort& port_;
    ChunkSink sink_;
    TvPerfTimer timer_;
    int statusIntervalMs_;
    long long size_ = 0;  // what the percent is computed against
    int percent_ = 0;
    double kPerSec_ = -1;
    long long lastStatusTotal_ = -1;  // -1: no status yet
    int exactLeft_ = kExactStatuses;  // statuses still given chunk by chunk
    bool stopped_ = false;
    Clock::time_point lastStatus_{};
    bool yielded_ = false;
    Clock::time_point lastYield_{};
};

}  // namespace tv
