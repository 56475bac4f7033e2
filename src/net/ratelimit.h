// The speed limit of a run: a token bucket on the host's clock. Readers ask
// it before they take bytes; over the limit they wait (yielding) until the
// bucket has refilled. One bucket serves the whole run, so the limit holds for
// the sum of everything read under it; a reader that finds it empty leaves
// its turn to the others, which is what shares it among transfers. No curl
// and no Qt here: tests drive it on a scripted clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace tv {

class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;

    // Bytes per second; 0 or less: no limit (every call lets everything by).
    void setRate(std::int64_t bytesPerSec, Clock::time_point now);
    std::int64_t rate() const { return rate_; }
    bool limited() const { return rate_ > 0; }

    // Whether a reader may take bytes now (the bucket is not in debt).
    bool mayRead(Clock::time_point now);
    // Counts n bytes as read. A block bigger than what the bucket holds is
    // taken whole and paid back by waiting, so the average stays on the rate
    // whatever block sizes the transfer brings.
    void took(std::int64_t n, Clock::time_point now);
    // How long until mayRead() turns true; zero when it already is.
    Clock::duration waitFor(Clock::time_point now);

    // The most a bucket holds: a tenth of a second of the rate, at least one
    // read block, so a full bucket never bursts far above the limit.
    static std::int64_t burstFor(std::int64_t rate);

  private:
    void refill(Clock::time_point now);

    std::int64_t rate_ = 0;
    double tokens_ = 0;  // below zero: bytes taken ahead of the rate
    Clock::time_point last_{};
};

}  // namespace tv
