// Retry-After from a table (seconds, the three date forms, junk and
// overflow), the rule for the one more try, and the wait on a scripted clock:
// its countdown, and Stop ending it at once.
#include "net/retryafter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "support/scripted_host.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

// 1994-11-06 08:47:57 UTC, 100 seconds before the examples' date.
constexpr std::int64_t kNow = 784111677;
// 2026-12-25 10:00:00 UTC, for the two-digit years.
constexpr std::int64_t kLater = 1798192800;

TEST(RetryAfter, BothFormsJunkAndOverflow) {
    struct Case {
        const char* value;
        std::int64_t now;
        std::optional<std::int64_t> seconds;
    };
    const std::optional<std::int64_t> none;
    const Case cases[] = {
        // delta-seconds
        {"0", kNow, 0},
        {"120", kNow, 120},
        {" \t12\t ", kNow, 12},
        {"00000000000000000000000007", kNow, 7},
        {"9223372036854775807", kNow, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", kNow, none},
        {"99999999999999999999999", kNow, none},
        {"-5", kNow, none},
        {"+5", kNow, none},
        {"1.5", kNow, none},
        {"12 s", kNow, none},
        {"1 2", kNow, none},
        {"", kNow, none},
        {" \t ", kNow, none},
        {"soon", kNow, none},
        // IMF-fixdate, names in any case
        {"Sun, 06 Nov 1994 08:49:37 GMT", kNow, 100},
        {"sun, 06 NOV 1994 08:49:37 gmt", kNow, 100},
        {"Sun, 06 Nov 1994 08:47:57 GMT", kNow, 0},  // now
        {"Sat, 05 Nov 1994 08:49:37 GMT", kNow, 0},  // the past
        {"Thu, 01 Jan 2099 00:00:00 GMT", kNow, 3286797123LL},
        {"Tue, 29 Feb 2000 00:00:00 GMT", kNow, 167670723LL},
        // the obsolete RFC 850 form; a two-digit year is at most 50 years ahead
        {"Sunday, 06-Nov-94 08:49:37 GMT", kNow, 100},
        {"Wednesday, 01-Jan-76 00:00:00 GMT", kLater, 1546869600LL},
        {"Friday, 01-Jan-77 00:00:00 GMT", kLater, 0},  // 1977
        {"Friday, 01-Jan-27 00:00:00 GMT", kLater, 568800},
        // asctime, the day blank-padded
        {"Sun Nov  6 08:49:37 1994", kNow, 100},
        {"Sun Nov 06 08:49:37 1994", kNow, 100},
        {"Fri Jan  1 00:00:00 2027", kLater, 568800},
        // not a date
        {"Sun, 06 Nov 1994 08:49:37 UTC", kNow, none},
        {"Sun, 6 Nov 1994 08:49:37 GMT", kNow, none},
        {"Sun, 06 Nov 94 08:49:37 GMT", kNow, none},
        {"Sun,06 Nov 1994 08:49:37 GMT", kNow, none},
        {"Sun, 31 Feb 1994 08:49:37 GMT", kNow, none},
        {"Mon, 29 Feb 1900 00:00:00 GMT", kNow, none},
        {"Sun, 06 Nov 1994 24:00:00 GMT", kNow, none},
        {"Sun, 06 Nov 1994 08:60:00 GMT", kNow, none},
        {"Sun, 06 Nov 1994 08:49:37 GMT junk", kNow, none},
        {"Sun, 06 Nov 1994 08:49 GMT", kNow, none},
        {"Sun, 06 Foo 1994 08:49:37 GMT", kNow, none},
        {"Xyz, 06 Nov 1994 08:49:37 GMT", kNow, none},
        {"Sunday, 06 Nov 1994 08:49:37 GMT", kNow, none},
        {"Sun, 06-Nov-94 08:49:37 GMT", kNow, none},
        {"Sun Nov 6 08:49:37 1994", kNow, none},
        {"Sun Nov  6 08:49:37 94", kNow, none},
        {"Sun Nov  6 08:49:37 1994 GMT", kNow, none},
        {"Sun, 00 Nov 1994 08:49:37 GMT", kNow, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetryAfterSeconds(c.value, c.now), c.seconds) << '"' << c.value << '"';
}

TEST(RetryAfter, OnlyABusyAnswerWithinTheLimitEarnsTheRetry) {
    struct Case {
        int status;
        const char* value;
        int max;
        int delay;
    };
    const Case cases[] = {
        {503, "12", 120, 12},
        {429, "120", 120, 120},  // at most the limit
        {429, "121", 120, -1},   // above it: no retry at all, not a shorter one
        {503, "0", 120, 0},
        {503, "Sat, 05 Nov 1994 08:49:37 GMT", 120, 0},
        {503, "Sun, 06 Nov 1994 08:49:37 GMT", 120, 100},
        {503, "Sun, 06 Nov 1994 08:49:37 GMT", 99, -1},
        {503, "12", 0, -1},  // switched off
        {503, "0", 0, -1},
        {503, "12", -5, -1},
        {503, "", 120, -1},
        {503, "-1", 120, -1},
        {503, "later", 120, -1},
        {503, "99999999999999999999", 120, -1},
        {500, "12", 120, -1},
        {404, "12", 120, -1},
        {200, "12", 120, -1},
        {302, "1", 120, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoliteRetryDelay(c.status, c.value, c.max, kNow), c.delay)
            << c.status << " \"" << c.value << "\" " << c.max;
}

// The host's clock moves 250 ms at every yield and every idle, so one look
// of a wait takes half a second.
struct Clocked {
    test::ScriptedHost host;
    Clocked() {
        host.clock = Host::Clock::time_point{} + 1h;
        host.onYield = [this] { *host.clock += 250ms; };
    }
};

TEST(PoliteWait, CountsDownOnTheHostsClockAndEndsOnTime) {
    Clocked c;
    std::vector<int> shown;
    int looks = 0;
    const auto start = *c.host.clock;
    EXPECT_TRUE(PoliteWait(
        c.host, 2, [&] { return ++looks < 0; }, [&](int left) { shown.push_back(left); }));
    EXPECT_EQ(shown, (std::vector<int>{2, 2, 1, 1}));
    EXPECT_EQ(*c.host.clock - start, 2s);
    EXPECT_EQ(looks, 5);
    // It idles between looks instead of spinning on yields.
    EXPECT_EQ(c.host.idles, 4);
    EXPECT_EQ(c.host.yields, 4);

    // Nothing to wait for: no look at the desktop at all.
    shown.clear();
    EXPECT_TRUE(PoliteWait(c.host, 0, {}, [&](int left) { shown.push_back(left); }));
    EXPECT_TRUE(shown.empty());
}

TEST(PoliteWait, StopEndsItAtOnce) {
    Clocked c;
    const auto start = *c.host.clock;
    int looks = 0;
    EXPECT_FALSE(PoliteWait(c.host, 100, [&] { return ++looks == 3; }, {}));
    EXPECT_EQ(*c.host.clock - start, 1s);  // two looks of two moves each
    // A stop that came before the wait began wins over a wait of nothing.
    EXPECT_FALSE(PoliteWait(c.host, 0, [] { return true; }, {}));
}

}  // namespace
}  // namespace tv
