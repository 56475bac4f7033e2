// TvPerfTimer: the scatter-based rounding and the uninitialised warning.
#include "net/tvperftimer.h"

#include <gtest/gtest.h>

#include "support/net_support.h"
#include "support/scripted_host.h"

namespace tv {
namespace {

// The rounding place is log10 of the spread cut toward zero. A spread of 0.002 gives -2.7, so -2
// and two decimals, and 350 gives 2.5, so 2 and hundreds: 1234.56789 becomes 1200.
TEST(TvPerfTimer, RoundingFollowsTheScatter) {
    struct Case {
        double ms, spread, rounded;
    };
    const Case cases[] = {
        {1234.56789, 0, 1234.5679},    // no scatter: four decimals
        {1234.56789, 0.002, 1234.57},  // log10 -2.7: two decimals
        {1234.56789, 0.5, 1235},       // log10 -0.3: integer
        {1234.56789, 25, 1230},        // log10 1.4: tens
        {1234.56789, 350, 1200},       // log10 2.5: hundreds
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TvPerfTimer::roundForSpread(c.ms, c.spread), c.rounded) << c.spread;
}

// Start and Elapsed both run without Init, yet the host holds a single message. Elapsed must also
// return zero here, not a leftover reading.
TEST(TvPerfTimer, WarnsOnceWhenUsedWithoutInit) {
    test::ScriptedHost host{MsgResult::Abort};
    TvPerfTimer t(&host);
    t.Start();
    EXPECT_EQ(t.Elapsed(), 0.0f);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Please Initialize with PerfInit before calling this Sub");
}

// This timer has no host. The lower limit for Elapsed lies slightly under zero, so a very short
// run may read a little negative without failing.
TEST(TvPerfTimer, MeasuresAfterInit) {
    TvPerfTimer t;
    ASSERT_TRUE(t.Init());
    t.Start();
    EXPECT_TRUE(t.running());
    t.Finish();
    EXPECT_FALSE(t.running());
    EXPECT_GE(t.Elapsed(), -0.001f);
    EXPECT_GE(t.overheadMs(), 0.0);
}

}  // namespace
}  // namespace tv
