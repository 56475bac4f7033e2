// The token bucket of the speed limit (see ratelimit.h).
#include "net/ratelimit.h"

#include <algorithm>

namespace tv {

namespace {
constexpr std::int64_t kMinBurst = std::int64_t{16} * 1024;  // curl's largest write block
}  // namespace

std::int64_t RateLimit::burstFor(std::int64_t rate) {
    return std::max(kMinBurst, rate / 10);
}

void RateLimit::setRate(std::int64_t bytesPerSec, Clock::time_point now) {
    refill(now);
    const bool was = limited();
    rate_ = std::max<std::int64_t>(0, bytesPerSec);
    // A new limit starts from an empty bucket without debt: a debt run up
    // under a low limit must not hold back a raised one, nor a credit saved
    // under a high one burst past a lowered one.
    if (!was || tokens_ < 0 || tokens_ > static_cast<double>(burstFor(rate_))) tokens_ = 0;
    last_ = now;
}

void RateLimit::refill(Clock::time_point now) {
    if (!limited()) return;
    if (now > last_) {
        const double secs = std::chrono::duration<double>(now - last_).count();
        tokens_ = std::min<double>(tokens_ + secs * static_cast<double>(rate_),
                                   static_cast<double>(burstFor(rate_)));
    }
    last_ = std::max(last_, now);
}

bool RateLimit::mayRead(Clock::time_point now) {
    if (!limited()) return true;
    refill(now);
    return tokens_ >= 0;
}

void RateLimit::took(std::int64_t n, Clock::time_point now) {
    if (!limited() || n <= 0) return;
    refill(now);
    tokens_ -= static_cast<double>(n);
}

RateLimit::Clock::duration RateLimit::waitFor(Clock::time_point now) {
    if (mayRead(now)) return Clock::duration::zero();
    const double secs = -tokens_ / static_cast<double>(rate_);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(secs)) +
           Clock::duration(1);
}

}  // namespace tv
