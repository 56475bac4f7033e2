// TvPerfTimer: a high-resolution stopwatch for transfer rates. Init measures
// the cost of a Start/Finish pair and its scatter; Elapsed takes that cost off
// and rounds to the precision the scatter allows.
#pragma once

#include <chrono>

namespace tv {

class Host;

class TvPerfTimer {
  public:
    // host receives the "not initialised" warning (may be null).
    explicit TvPerfTimer(Host* host = nullptr) : host_(host) {}

    // Calibrates; false when there is no counter. The calibration is a property
    // of the clock, so it runs once per process and later timers reuse it.
    bool Init();
    void Start();   // unless running
    void Finish();  // stops a running measurement
    // Milliseconds since Start (running) or between Start and Finish, less the
    // measured overhead, rounded as the scatter allows; 0 when not initialised.
    float Elapsed();

    double overheadMs() const { return overheadMs_; }
    double spreadMs() const { return spreadMs_; }
    bool running() const { return running_; }

    // The rounding of Elapsed for a given scatter: d = integer part of
    // log10(spread) (-4 when the spread is 0); d > 0 rounds to a multiple of
    // 10^d, d = 0 to an integer, d < 0 keeps -d decimals.
    static double roundForSpread(double ms, double spread);

  private:
    using Clock = std::chrono::steady_clock;
    double rawMs() const;
    bool warnUninitialised();

    Host* host_;
    bool initialised_ = false;
    bool running_ = false;
    bool warned_ = false;
    Clock::time_point start_{}, stop_{};
    double overheadMs_ = 0;
    double spreadMs_ = 0;
};

}  // namespace tv
