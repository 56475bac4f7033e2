// The download's progress caption and the watch that feeds it.
#include "download/downloadprogress.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "core/progress.h"

namespace tv {

std::string ByteCountText(std::int64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes < 0 ? 0 : bytes) + " B";
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB"};
    double v = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    while (v >= 999.5 && unit < 3) {
        v /= 1000.0;
        ++unit;
    }
    // Three figures at most: 4.56 MB, 45.6 MB, 456 MB.
    char buf[32];
    std::snprintf(buf, sizeof buf,
                  v < 9.995   ? "%.2f %s"
                  : v < 99.95 ? "%.1f %s"
                              : "%.0f %s",
                  v, kUnits[unit]);
    return buf;
}

std::string DurationText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char buf[32];
    if (seconds >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return buf;
}

ProgressWords ProgressTexts(const FileProgress& p) {
    ProgressWords w;
    const bool sized = p.total > 0;
    w.bytes = ByteCountText(p.bytes) + (sized ? " of " + ByteCountText(p.total) : std::string());
    if (p.bytesPerSecond > 0) {
        w.speed = ByteCountText(static_cast<std::int64_t>(std::llround(p.bytesPerSecond))) + "/s";
        if (sized) {
            const double rest = static_cast<double>(p.total > p.bytes ? p.total - p.bytes : 0);
            w.left = DurationText(static_cast<std::int64_t>(std::ceil(rest / p.bytesPerSecond)));
        }
    }
    return w;
}

std::vector<std::string> ProgressCaptions(const FileProgress& p) {
    const ProgressWords w = ProgressTexts(p);
    const std::string& speed = w.speed;
    const std::string left = w.left.empty() ? std::string() : w.left + " left";
    const std::string& bytes = w.bytes;
    const std::string of = std::to_string(p.file) + " of " + std::to_string(p.files);
    const std::string count = std::to_string(p.file) + "/" + std::to_string(p.files);
    auto join = [](std::string head, std::initializer_list<const std::string*> rest) {
        for (const std::string* r : rest)
            if (!r->empty()) head += ", " + *r;
        return head;
    };
    std::vector<std::string> forms;
    forms.push_back(join("File " + of + ": " + bytes, {&speed, &left}));
    forms.push_back(join(count + ": " + bytes, {&speed, &left}));
    forms.push_back(join(count, {&speed, &left}));
    forms.push_back(join(count, {&left}));
    return forms;
}

ReadProgressWatch::ReadProgressWatch(Host& host, TvNetGet& net, ProgressSink& status, int fd,
                                     int file, int files, std::int64_t total, std::int64_t held)
    : host_(host), net_(net), status_(status), previous_(net.observer()), fd_(fd) {
    p_.file = file;
    p_.files = files;
    p_.total = total;
    startBytes_ = held >= 0 ? held : fileBytes();
    start_ = host_.now();
    net_.setObserver(this);
}

ReadProgressWatch::~ReadProgressWatch() {
    net_.setObserver(previous_);
}

std::int64_t ReadProgressWatch::fileBytes() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

void ReadProgressWatch::StatusChanged() {
    // During the read the engine's count is the file's growth, without
    // asking the file system at every status; outside one the file is
    // measured.
    const long long written = net_.NetUrlBytesWritten();
    p_.bytes = written >= 0 ? startBytes_ + written : fileBytes();
    if (onShort_ && p_.bytes > 0 && p_.total > 0 && net_.NetUrlBytesInHand() < p_.total) {
        onShort_();
        onShort_ = nullptr;
    }
    if (!status_.watched()) return;
    const double seconds = std::chrono::duration<double>(host_.now() - start_).count();
    // Only what came in this read, over the time it took, is a speed.
    p_.bytesPerSecond = seconds > 0 ? static_cast<double>(p_.bytes - startBytes_) / seconds : -1.0;
    status_.setCaptionForms(ProgressCaptions(p_));
    if (onProgress_) onProgress_(p_);
}

void ReadProgressWatch::StatusChangedPer() {
    status_.setPercent(net_.StatusPer());
}

}  // namespace tv
