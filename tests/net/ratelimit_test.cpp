// The speed limit's bucket on a scripted clock: a reader that takes a block
// whenever the bucket lets it, counted per scripted second.
#include "net/ratelimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace tv {
namespace {

using namespace std::chrono_literals;
using Clock = RateLimit::Clock;

// Reads blocks of `block` bytes for `seconds` scripted seconds in 1 ms steps;
// the bytes read in each second. `change` sets a new rate at that second.
std::vector<std::int64_t> run(RateLimit& r, Clock::time_point& t, int seconds, std::int64_t block,
                              int changeAt = -1, std::int64_t changeTo = 0) {
    std::vector<std::int64_t> perSecond;
    for (int s = 0; s < seconds; ++s) {
        if (s == changeAt) r.setRate(changeTo, t);
        std::int64_t got = 0;
        for (int ms = 0; ms < 1000; ++ms) {
            while (r.mayRead(t) && got < (1LL << 40)) {
                r.took(block, t);
                got += block;
                if (!r.limited()) break;  // unlimited: one block per step
            }
            t += 1ms;
        }
        perSecond.push_back(got);
    }
    return perSecond;
}

struct RateCase {
    std::int64_t rate;
    std::int64_t block;
};

TEST(RateLimit, EachSecondHoldsTheRateWhateverTheBlockSize) {
    const RateCase cases[] = {
        {10'000'000, 16384}, {10'000'000, 1000}, {500'000, 16384}, {100'000, 16384}, {2'000, 256},
    };
    for (const auto& c : cases) {
        RateLimit r;
        Clock::time_point t{};
        r.setRate(c.rate, t);
        auto per = run(r, t, 12, c.block);
        // Past the first second (a block may go ahead), each second is within
        // one block of the rate, and ten seconds within a block in all.
        std::int64_t ten = 0;
        for (int s = 1; s < 11; ++s) {
            EXPECT_NEAR(per[s], c.rate, c.block + 1) << c.rate << " s " << s;
            ten += per[s];
        }
        EXPECT_NEAR(ten, 10 * c.rate, 2 * c.block) << c.rate;
    }
}

TEST(RateLimit, BurstAfterIdleIsATenthOfASecond) {
    RateLimit r;
    Clock::time_point t{};
    r.setRate(1'000'000, t);
    t += 60s;  // idle: the bucket fills only to its burst
    std::int64_t got = 0;
    while (r.mayRead(t)) {
        r.took(1000, t);
        got += 1000;
    }
    EXPECT_EQ(got, RateLimit::burstFor(1'000'000) + 1000);
    EXPECT_EQ(RateLimit::burstFor(1'000'000), 100'000);
    EXPECT_EQ(RateLimit::burstFor(1'000), 16384);  // never below a read block
    EXPECT_GT(r.waitFor(t), 0s);
    EXPECT_LE(r.waitFor(t), 2ms);
}

TEST(RateLimit, AChangeMidwayActsAtOnce) {
    struct Change {
        std::int64_t from, to;
    };
    for (auto c : {Change{100'000, 1'000'000}, Change{1'000'000, 100'000}, Change{50'000, 0},
                   Change{0, 200'000}}) {
        RateLimit r;
        Clock::time_point t{};
        r.setRate(c.from, t);
        auto per = run(r, t, 4, 1000, 2, c.to);
        if (c.from > 0) EXPECT_NEAR(per[1], c.from, 1001);
        if (c.to > 0) {
            // The second after the change already runs at the new rate.
            EXPECT_NEAR(per[2], c.to, 1001) << c.from << "->" << c.to;
            EXPECT_NEAR(per[3], c.to, 1001);
        } else {
            EXPECT_EQ(per[2], 1000 * 1000);  // no limit: a block every step
        }
    }
}

TEST(RateLimit, ZeroIsNoLimit) {
    RateLimit r;
    Clock::time_point t{};
    EXPECT_FALSE(r.limited());
    EXPECT_TRUE(r.mayRead(t));
    r.took(1LL << 40, t);
    EXPECT_TRUE(r.mayRead(t));
    EXPECT_EQ(r.waitFor(t), Clock::duration::zero());
    r.setRate(-5, t);
    EXPECT_FALSE(r.limited());
}

TEST(RateLimit, AClockThatStandsStillOrGoesBackGivesNothing) {
    RateLimit r;
    Clock::time_point t = Clock::time_point{} + 10s;
    r.setRate(1000, t);
    r.took(5000, t);
    EXPECT_FALSE(r.mayRead(t));
    EXPECT_FALSE(r.mayRead(t - 5s));
    EXPECT_FALSE(r.mayRead(t + 4s));
    EXPECT_TRUE(r.mayRead(t + 5s));
}

}  // namespace
}  // namespace tv
