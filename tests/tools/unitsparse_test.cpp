// The units parser: units directly after their number, a unit after a blank
// worth nothing, the single-precision sum, and the plain mode.
#include "tools/unitsparse.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

struct Case {
    const char* text;
    UnitsMode mode;
    const char* expected;
};

TEST(UnitsParse, Table) {
    const Case cases[] = {
        {"2mins", UnitsMode::Time, "120000"},
        {"2 mins", UnitsMode::Time, "2"},  // the unit stands alone: worth 0
        {"1m 30s", UnitsMode::Time, "90000"},
        {"  1M   30S  ", UnitsMode::Time, "90000"},  // trimmed, lower-cased, blanks halved
        {"1min 2secs 500ms", UnitsMode::Time, "62500"},
        {"1.5sec", UnitsMode::Time, "1500"},
        {"30000", UnitsMode::Time, "30000"},
        {"5kb", UnitsMode::Size, "5120"},
        {"5 kb", UnitsMode::Size, "5"},
        {"1.5kb", UnitsMode::Size, "1536"},
        {"2mbs 1k", UnitsMode::Size, "2098176"},
        {"3mo", UnitsMode::Size, "3145728"},
        {"5kbs", UnitsMode::Size, "5120"},
        {"100", UnitsMode::Size, "100"},
        {"", UnitsMode::Size, ""},
        {"0", UnitsMode::Time, ""},
        {"abc", UnitsMode::Size, ""},
        {"-5k", UnitsMode::Size, "-5120"},
        {"1e3", UnitsMode::Size, "1000"},
        // Single precision: 16777217 is not representable and rounds to even.
        {"16777217", UnitsMode::Size, "16777216"},
        // Beyond 32 bits is still a number; the box that stores it says overflow.
        {"3000000k", UnitsMode::Size, "3072000000"},
        {"1e39", UnitsMode::Size, "inf"},
        {"12 apples", UnitsMode::Plain, "12"},
        {"7kb", UnitsMode::Plain, "7"},
        {"0.5", UnitsMode::Plain, "0"},  // not a sum of 0: rounds to the even 0
        {"-0.4", UnitsMode::Plain, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitsParse(c.text, c.mode), c.expected)
            << "\"" << c.text << "\" mode " << static_cast<int>(c.mode);
}

TEST(UnitsParse, AnyOtherModeIsPlain) {
    EXPECT_EQ(UnitsParse("2m 5s", 7), "2");
    EXPECT_EQ(UnitsParse("2m 5s", -1), "2");
}

}  // namespace
}  // namespace tv
