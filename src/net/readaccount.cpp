// The chunk accounting of a body read: the chunk rule, `max`, Ignore, the
// stop, the statuses and their percent and rate.
#include "net/readaccount.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/host.h"
#include "core/strutil.h"
#include "net/neterror.h"

namespace tv {

namespace {

// Moves a body from a BlockSource to a ChunkTarget in whole chunks while keeping count of it.
// start() sets the limit and the first hold; pull() then feeds each block through
// ReadAccount::deliver into ChunkSink, which writes what it may and carries the rest over. Between
// blocks and at holds the account shows a status, yields to the host and looks for a stop, and a
// failed write is put to the user. finish() gives the closing status. An empty delivery, made with
// this array, pushes on bytes that are already waiting.
constexpr const char kNoBytes[1] = {0};

}  // namespace

// The limit is the next chunk boundary above max, even when max lies on one: with chunks of 256,
// 1000 gives (3 + 1) * 256 = 1024, and 256 gives 512. A negative max means no limit, shown as -1.
long long ReadLimitFor(int max) {
    if (max < 0) return -1;
    return (static_cast<long long>(max) / static_cast<long long>(kReadChunk) + 1) *
           static_cast<long long>(kReadChunk);
}

// The smaller of limit and announced size, so a limit of 1024 on a body of 5000 reserves 1024; the
// result never exceeds the largest 32-bit signed number.
long long ReadReserveFor(long long limit, std::int64_t urlSize) {
    long long want = limit >= 0 ? std::min<long long>(limit, urlSize) : urlSize;
    return std::min<long long>(want, std::numeric_limits<std::int32_t>::max());
}

int ReadPercent(long long size, long long total) {
    // size must be at least 1, which status() checks. The result can pass 100, because a limit is
    // rounded up to a chunk: max 100 with 256 bytes read gives 256.
    double p = roundHalfEven(100.0 / static_cast<double>(size) * static_cast<double>(total));
    constexpr double kMost = std::numeric_limits<int>::max();
    // Converting a double outside the range of int is undefined, so the value is clamped before
    // the cast.
    return p >= kMost ? std::numeric_limits<int>::max() : static_cast<int>(std::max(p, 0.0));
}

std::string ReadRateText(double kPerSec) {
    double r = roundHalfEven(kPerSec * 10) / 10;
    char buf[64];
    // A whole number drops its decimal after rounding: 12.34 gives "12.3", but 11.98 gives "12".
    if (r == std::floor(r))
        std::snprintf(buf, sizeof buf, "%.0f", r);
    else
        std::snprintf(buf, sizeof buf, "%.1f", r);
    return buf;
}

std::string ReadStatusText(const ReadStatus& s) {
    return "reading url: " + std::to_string(s.total) + " bytes read (" +
           (s.sized ? std::to_string(s.percent) : std::string("??")) + "%) " +
           (s.kPerSec >= 0 ? ReadRateText(s.kPerSec) : std::string()) + "k";
}

// --- ChunkSink

bool ChunkSink::deliver(const char* p, std::size_t n, bool final, bool ignore) {
    if (limitReached_) return true;
    if (ignore && waiting() > 0) {
        std::size_t dropped = std::min(kReadChunk, waiting());
        consume(dropped);
        total_ += static_cast<long long>(dropped);
        ignored_ = true;
        if (limit_ >= 0 && total_ >= limit_) {
            limitReached_ = true;
            clearCarry();
            return true;
        }
    }
    std::size_t avail = waiting() + n;
    std::size_t whole = final ? avail : avail - avail % kReadChunk;
    if (limit_ >= 0 && static_cast<long long>(whole) > limit_ - total_)
        whole = static_cast<std::size_t>(limit_ - total_);
    std::size_t take = whole;
    if (holdAt_ >= 0)
        take = std::min(take, static_cast<std::size_t>(std::max(holdAt_ - total_, 0LL)));
    bool hitsLimit = limit_ >= 0 && static_cast<long long>(take) >= limit_ - total_;
    if (take > ahead_) {
        // Everything whole goes to the target in one write, the count
        // following chunk by chunk; a failure met ahead waits for its chunk.
        std::size_t written = 0;
        int e = aheadErrno_;
        aheadErrno_ = 0;
        if (e == 0) e = putAhead(ahead_, whole, p, written);
        const std::size_t good = ahead_ + written;
        if (e == 0) {
            ahead_ = whole;
        } else if (good >= take) {
            ahead_ = std::max(take, good - good % kReadChunk);
            aheadErrno_ = e;
        } else {
            // total_ sits on a chunk boundary here, so the chunks written in
            // full are the first good / 256.
            std::size_t kept = good - good % kReadChunk;
            passed_ += static_cast<long long>(kept);
            total_ += static_cast<long long>(kept);
            keep(p, n);
            consume(kept);
            ahead_ = 0;
            lastErrno_ = e;
            return false;
        }
    }
    ahead_ -= take;
    passed_ += static_cast<long long>(take);
    std::size_t fromCarry = std::min(waiting(), take);
    std::size_t fromData = take - fromCarry;
    total_ += static_cast<long long>(take);
    limitReached_ = hitsLimit;
    if (limitReached_) {
        clearCarry();
    } else {
        consume(fromCarry);
        keep(p + fromData, n - fromData);
    }
    return true;
}

// Writes the waiting bytes from `from` to `to` (the new ones, at p, following
// the carried ones) at their place in the target.
int ChunkSink::putAhead(std::size_t from, std::size_t to, const char* p, std::size_t& written) {
    const std::size_t w = waiting();
    std::string_view a, b;
    if (from < w) a = std::string_view(carry_.data() + carryPos_ + from, std::min(to, w) - from);
    if (to > w) b = std::string_view(p + (from > w ? from - w : 0), to - std::max(from, w));
    return target_.put(passed_ + static_cast<long long>(from), a, b, written);
}

// The waiting bytes are passed on from the front without moving the rest: a
// held block is given out a chunk at a time.
void ChunkSink::consume(std::size_t k) {
    carryPos_ += k;
    if (carryPos_ >= carry_.size()) clearCarry();
}

void ChunkSink::keep(const char* p, std::size_t n) {
    if (n == 0) return;
    if (carryPos_ > 0) {
        // The used front is cut off before appending, so the carry does not grow by bytes already
        // passed on.
        carry_.erase(0, carryPos_);
        carryPos_ = 0;
    }
    carry_.append(p, n);
}

void ChunkSink::clearCarry() {
    carry_.clear();
    carryPos_ = 0;
}

// --- ReadAccount

ReadAccount::ReadAccount(Host* host, ReadPort& port, ChunkTarget& target, int statusIntervalMs)
    : host_(host), port_(port), sink_(target), timer_(host), statusIntervalMs_(statusIntervalMs) {}

void ReadAccount::start(int max, std::int64_t urlSize) {
    size_ = max >= 0 ? max : urlSize;
    sink_.setLimit(ReadLimitFor(max));
    // The first hold lies after one chunk, so a status can appear before the rest of a large block
    // is written.
    sink_.setHold(static_cast<long long>(kReadChunk));
}

ReadAccount::Clock::time_point ReadAccount::now() const {
    return host_ ? host_->now() : Clock::now();
}

bool ReadAccount::deliver(const char* p, std::size_t n, bool final) {
    // The order matters: a write failure is settled first, and only a delivery that went through
    // goes on to the holds.
    return (sink_.deliver(p, n, final) || settleWriteFailure(final)) && settleHolds(final);
}

bool ReadAccount::settleHolds(bool final) {
    while (sink_.held()) {
        progress(false);
        yieldThrottled();
        if (stopHere()) return false;
        // While exact statuses are left, the next hold is one chunk further on; after that -1
        // lifts it and the rest of the block goes out in one write. progress() above counts
        // exactLeft_ down.
        sink_.setHold(exactLeft_ > 0 ? sink_.total() + static_cast<long long>(kReadChunk) : -1);
        if (!sink_.deliver(kNoBytes, 0, final) && !settleWriteFailure(final)) return false;
    }
    return true;
}

bool ReadAccount::settleWriteFailure(bool final) {
    while (true) {
        MsgBox box;
        box.text =
            "While saving the file, an error occured:\r\n" + WriteErrorText(sink_.lastErrno());
        box.buttons = MsgButtons::AbortRetryIgnore;
        box.icon = MsgIcon::Critical;
        // With no host there is nobody to ask, so the write is aborted.
        MsgResult r = host_ ? host_->message(box) : MsgResult::Abort;
        if (r != MsgResult::Retry && r != MsgResult::Ignore) {
            // The caller reports NetError: the write's own reason, not an
            // older error's text.
            port_.writeAborted(sink_.lastErrno());
            return false;
        }
        // Ignore skips one chunk and tries the rest; if that fails too, the loop asks again with
        // the new errno.
        if (sink_.deliver(kNoBytes, 0, final, r == MsgResult::Ignore)) return true;
    }
}

bool ReadAccount::afterBlock() {
    progress(false);
    yieldThrottled();
    // The stop is looked at after the yield, so one asked for during the yield counts at once.
    return !stopHere();
}

bool ReadAccount::pull(BlockSource& source) {
    while (true) {
        const char* p = nullptr;
        long long n = source.next(p);
        if (n < 0) return false;
        // The end of the source flushes the part chunk that was still waiting.
        if (n == 0) return deliver(kNoBytes, 0, true);
        if (!deliver(p, static_cast<std::size_t>(n), false)) return false;
        // Reaching the limit is a success, and it is checked before afterBlock() so that a late
        // stop cannot turn it into a failure.
        if (sink_.limitReached()) return true;
        if (!afterBlock()) return false;
    }
}

void ReadAccount::finish(bool ok) {
    // A good read gets its closing status even when empty; a failed one only if bytes came in
    // since the last status.
    if (ok || (sink_.total() > 0 && sink_.total() != lastStatusTotal_)) progress(true);
}

bool ReadAccount::stopHere() {
    if (!port_.stopAsked()) return false;
    stopped_ = true;
    return true;
}

void ReadAccount::progress(bool force) {
    Clock::time_point t = now();
    // Between chunks a status shows only new bytes; the closing one always comes.
    if (!force && (sink_.total() == 0 || sink_.total() == lastStatusTotal_ ||
                   (exactLeft_ <= 0 && lastStatusTotal_ >= 0 &&
                    t - lastStatus_ < std::chrono::milliseconds(statusIntervalMs_))))
        return;
    status(sink_.total());
    if (exactLeft_ > 0) --exactLeft_;
    lastStatus_ = t;
    lastStatusTotal_ = sink_.total();
}

void ReadAccount::status(long long total) {
    if (size_ >= 1) percent_ = ReadPercent(size_, total);
    // The timer takes its calibrated overhead off, so a read that took less
    // than that comes out at or below 0 ms: no rate can be told from it.
    float el = timer_.Elapsed();
    if (el > 0) kPerSec_ = static_cast<double>(total) / el * 0.9765625;
    port_.showStatus({total, percent_, size_ >= 1, kPerSec_});
}

void ReadAccount::yieldThrottled() {
    if (!host_) return;
    Clock::time_point t = now();
    // The first call yields at once; later ones wait until the status interval has passed since
    // the last yield.
    if (yielded_ && t - lastYield_ < std::chrono::milliseconds(statusIntervalMs_)) return;
    host_->yield();
    yielded_ = true;
    lastYield_ = t;
}

}  // namespace tv
