// Tests of the filename generator: the range rule and its widths, new lists
// and Add in front / at end, Stop after the current name, the State it runs
// in, and Clear.
#include "tools/filenamegen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "support/scripted_host.h"
#include "url/linklist.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

// Stands in for the main window. What the generator reports goes into vectors, so a test can
// compare whole sequences and their order. links() hands out the same list the tests fill and
// read, with no copy in between. Assigning `state` directly bypasses setState, so `states` holds
// just the changes made through the interface and not a test's own setup.
class Env : public GeneratorEnv {
  public:
    int State() const override { return state; }
    void setState(int s) override {
        state = s;
        states.push_back(s);
    }
    LinkList& links() override { return list; }
    void Interface_Status(const std::string& text) override { captions.push_back(text); }
    void Interface_Statusbar_Resize(int percent) override { percents.push_back(percent); }

    LinkList list;
    int state = kStateIdle;
    std::vector<int> states;
    std::vector<std::string> captions;
    std::vector<int> percents;
};

TEST(GenRange, StartEndAndWidth) {
    struct Case {
        const char* text;
        std::int64_t start, end;
        int width;
    };
    const Case cases[] = {
        {"0-999", 0, 999, 3},  {"5-12", 5, 12, 2},
        {"007-010", 7, 10, 2},  // the width of the numbers, not of what was typed
        {"120-9", 120, 9, 3},  {" 1 - 3 ", 1, 3, 1},
        {"2.5-3.5", 2, 4, 1},  // halves to even
        {"x-", 0, 0, 1},       {"-", 0, 0, 1},
        {"3-x7", 3, 0, 1},     {"1e2-1e3", 100, 1000, 4},
        {"4--2", 4, -2, 2},    {"0-1e99", 0, 1000000000000000, 16},
        {"0e999-5", 0, 5, 1},
    };
    for (const Case& c : cases) {
        std::optional<GenRange> r = ParseGenRange(c.text);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->start, c.start) << c.text;
        EXPECT_EQ(r->end, c.end) << c.text;
        EXPECT_EQ(r->width, c.width) << c.text;
    }
    EXPECT_FALSE(ParseGenRange("0 999"));
    EXPECT_EQ(GenNumberText(7, 3, true), "007");
    EXPECT_EQ(GenNumberText(7, 3, false), "7");
    EXPECT_EQ(GenNumberText(1234, 3, true), "1234");  // never cut
    EXPECT_EQ(GenNumberText(-5, 3, true), "0-5");
}

class Generator : public ::testing::Test {
  protected:
    test::ScriptedHost host;
    Env env;
    // Built from host and env, so it must stay declared after them. Hooks and states a test sets
    // later still reach it.
    FilenameGenerator gen{host, env};
};

// Both ends belong to the range, so 5-12 makes 12 - 5 + 1 = 8 names. With `format` off the numbers
// keep their natural length, giving "pic0.jpg" beside "pic999.jpg".
TEST_F(Generator, NewLists) {
    struct Case {
        const char* range;
        bool format;
        std::size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"0-999", true, 1000, "pic000.jpg", "pic999.jpg"},
        {"0-999", false, 1000, "pic0.jpg", "pic999.jpg"},
        {"5-12", true, 8, "pic05.jpg", "pic12.jpg"},
        {"007-010", true, 4, "pic07.jpg", "pic10.jpg"},
        {"3-3", true, 1, "pic3.jpg", "pic3.jpg"},
    };
    gen.prefix = "pic";
    gen.suffix = ".jpg";
    for (const Case& c : cases) {
        // A leftover row shows that a run replaces the list: were "old" kept, both the count and
        // row 0 would be wrong.
        env.list.assign({"old"});
        gen.range = c.range;
        gen.format = c.format;
        gen.Generate();
        ASSERT_EQ(env.list.size(), c.count) << c.range;
        EXPECT_EQ(env.list.row(0), c.first) << c.range;
        EXPECT_EQ(env.list.rows().back(), c.last) << c.range;
    }
    EXPECT_EQ(env.list.rows(), Rows{"pic3.jpg"});
    // A start above the end: nothing, but the list is still emptied.
    env.list.assign({"old"});
    gen.range = "9-2";
    gen.Generate();
    EXPECT_TRUE(env.list.empty());
}

TEST_F(Generator, AddInFrontAndAtEnd) {
    gen.prefix = "x";
    gen.suffix = "y";
    gen.add = true;
    gen.range = "1-5";  // the end only sets the width
    env.list.assign({"a", "b", "c"});
    gen.Generate();
    EXPECT_EQ(env.list.rows(), (Rows{"x1ya", "x2yb", "x3yc"}));

    gen.inFront = false;
    gen.range = "8-10";
    env.list.assign({"a", "b", "c"});
    gen.Generate();
    EXPECT_EQ(env.list.rows(), (Rows{"ax08y", "bx09y", "cx10y"}));

    // More rows than the range holds: the width grows to the widest number
    // the run writes, and no two rows get the same name.
    gen.inFront = true;
    gen.prefix = gen.suffix = "";
    gen.range = "8-9";
    env.list.assign({"a", "b", "c", "d"});
    gen.Generate();
    EXPECT_EQ(env.list.rows(), (Rows{"08a", "09b", "10c", "11d"}));
    gen.format = false;
    env.list.assign({"a", "b", "c", "d"});
    gen.Generate();
    EXPECT_EQ(env.list.rows(), (Rows{"8a", "9b", "10c", "11d"}));
    gen.format = true;

    // An empty list: nothing happens.
    env.list.clear();
    gen.Generate();
    EXPECT_TRUE(env.list.empty());
    EXPECT_EQ(env.percents.size(), 14u);  // 3 + 3 + 4 + 4 rows, none the last time
}

TEST_F(Generator, RunsInState9AndRestoresTheState) {
    // Ready instead of the default idle, so that a run which simply went back to idle would fail
    // the check on `states`.
    env.state = kStateReady;
    std::vector<std::string> seen;
    gen.onChanged = [&] {
        // Takes down the button caption and both enabled flags at the moment of the notification,
        // since the values in between are gone once Generate returns.
        seen.push_back(std::string(gen.applyCaption()) + (gen.clearEnabled() ? " clear" : "") +
                       (gen.inputsEnabled() ? " inputs" : ""));
    };
    gen.range = "1-4";
    gen.Generate();
    EXPECT_EQ(env.states, (std::vector<int>{kStateGenerating, kStateReady}));
    EXPECT_EQ(seen, (std::vector<std::string>{"&Stop inputs", "&Stop", "&Stop inputs",
                                              "&Generate clear inputs"}));
    EXPECT_EQ(env.captions, (std::vector<std::string>{"Generate Filenames...", "ready"}));
    // Four names, so each is worth 25 percent, and the host gets one yield per name.
    EXPECT_EQ(env.percents, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(host.yields, 4);
    // Depth 0 shows that switching the busy pointer on was matched by switching it off; the
    // maximum shows that it was on at all.
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_GE(host.maxBusyDepth, 1);
}

TEST_F(Generator, StopEndsAfterTheCurrentName) {
    gen.range = "0-999";
    host.onYield = [this] {
        // Calls Generate from inside the running Generate. The yield comes after a name is added,
        // so at size 3 the row "002" is already in the list and no fourth one follows.
        if (env.list.size() == 3) gen.Generate();  // the button, now "&Stop"
    };
    gen.Generate();
    EXPECT_EQ(env.list.rows(), (Rows{"000", "001", "002"}));
    EXPECT_EQ(gen.runState(), FilenameGenerator::Idle);
    EXPECT_EQ(env.state, kStateIdle);
    EXPECT_TRUE(gen.inputsEnabled());
}

TEST_F(Generator, SyntaxErrorChangesNothing) {
    env.list.assign({"a"});
    // A single number has no dash and fails to parse. The message must come before any change to
    // the list, the caption or the state.
    gen.range = "10";
    gen.Generate();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Syntax Error in Range");
    EXPECT_EQ(host.messages[0].title, "Filename Generator");
    EXPECT_EQ(env.list.rows(), Rows{"a"});
    EXPECT_TRUE(env.captions.empty());
    EXPECT_EQ(env.state, kStateIdle);
}

TEST_F(Generator, ClearOnlyWhenBothAreIdle) {
    struct Case {
        int state;
        bool cleared;
    };
    const Case cases[] = {{kStateIdle, true},        {kStateReady, true},
                          {kStateBusy, false},       {kStateDownloading, false},
                          {kStateGenerating, false}, {kStateFilterApplies, false}};
    for (const Case& c : cases) {
        env.list.assign({"a"});
        env.state = c.state;
        gen.Clear();
        EXPECT_EQ(env.list.empty(), c.cleared) << c.state;
    }
    // While a generation runs, Clear does nothing.
    env.state = kStateIdle;
    gen.range = "0-9";
    host.onYield = [this] {
        // Takes the State out of the decision, so that just the generator's own run state can
        // refuse. If Clear got through, the names made before that yield would be missing from the
        // ten.
        env.state = kStateIdle;  // even if the State said it could
        gen.Clear();
    };
    gen.Generate();
    EXPECT_EQ(env.list.size(), 10u);
}

TEST_F(Generator, StartsOnlyWhenTheMainWindowAllows) {
    env.state = kStateDownloading;
    gen.Generate();
    // Refused before the first setState, so a running download's state is never overwritten.
    EXPECT_TRUE(env.states.empty());
    EXPECT_EQ(gen.runState(), FilenameGenerator::Idle);
}

}  // namespace
}  // namespace tv
