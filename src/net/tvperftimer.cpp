// TvPerfTimer: calibration, measurement and the scatter-based rounding.
#include "net/tvperftimer.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "core/host.h"

namespace tv {

namespace {

// Times an interval on the steady clock and corrects it by a calibration shared by the whole
// process. Init copies the calibration into the timer, Start and Finish record two time points,
// and Elapsed takes their difference, subtracts the overhead and rounds by the spread. Init must
// run first: until then Start records nothing and Elapsed gives 0.
struct Calibration {
    double overheadMs = 0;
    double spreadMs = 0;
};

double msBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// 1000 Start/Finish pairs give the mean cost; a second 1000 give the scatter
// (standard deviation) of the corrected values.
Calibration calibrate() {
    using Clock = std::chrono::steady_clock;
    constexpr int kPairs = 1000;
    Calibration c;
    double sum = 0;
    for (int i = 0; i < kPairs; ++i) {
        auto a = Clock::now();
        auto b = Clock::now();
        sum += msBetween(a, b);
    }
    c.overheadMs = sum / kPairs;
    std::vector<double> v(kPairs);
    double mean = 0;
    for (int i = 0; i < kPairs; ++i) {
        auto a = Clock::now();
        auto b = Clock::now();
        v[i] = msBetween(a, b) - c.overheadMs;
        mean += v[i];
    }
    // Close to zero but seldom exactly zero, because the overhead came from the earlier pass, so
    // the variance is taken around this mean.
    mean /= kPairs;
    double var = 0;
    for (double x : v) var += (x - mean) * (x - mean);
    c.spreadMs = std::sqrt(var / kPairs);
    return c;
}

const Calibration& processCalibration() {
    static std::once_flag once;
    static Calibration c;
    // Threads that arrive during the first calibration wait here, so none reads a half-filled
    // result.
    std::call_once(once, [] { c = calibrate(); });
    return c;
}

}  // namespace

bool TvPerfTimer::Init() {
    const Calibration& c = processCalibration();
    overheadMs_ = c.overheadMs;
    spreadMs_ = c.spreadMs;
    initialised_ = true;
    // A repeated Init abandons a measurement still in progress.
    running_ = false;
    return true;
}

bool TvPerfTimer::warnUninitialised() {
    if (initialised_) return false;
    if (!warned_) {
        warned_ = true;
        if (host_) host_->message({"Please Initialize with PerfInit before calling this Sub", {}});
    }
    return true;
}

void TvPerfTimer::Start() {
    if (warnUninitialised()) return;
    if (running_) return;
    running_ = true;
    start_ = Clock::now();
}

void TvPerfTimer::Finish() {
    if (!running_) return;
    stop_ = Clock::now();
    running_ = false;
}

double TvPerfTimer::rawMs() const {
    return msBetween(start_, running_ ? Clock::now() : stop_);
}

double TvPerfTimer::roundForSpread(double ms, double spread) {
    // trunc cuts toward zero: a spread of 0.00002 has log10 of about -4.7, giving d = -4 and four
    // decimals, while 250 gives d = 2, so 1234 ms becomes 1200.
    int d = spread > 0 ? static_cast<int>(std::trunc(std::log10(spread))) : -4;
    if (d > 0) {
        double unit = std::pow(10.0, d);
        return std::nearbyint(ms / unit) * unit;
    }
    if (d == 0) return std::nearbyint(ms);
    double scale = std::pow(10.0, -d);
    return std::nearbyint(ms * scale) / scale;
}

float TvPerfTimer::Elapsed() {
    if (warnUninitialised()) return 0;
    // An interval shorter than the mean overhead can come out as zero or below.
    return static_cast<float>(roundForSpread(rawMs() - overheadMs_, spreadMs_));
}

}  // namespace tv
