// The log's text rules, its List Urls extraction and its docking states.
#include "tools/logmodel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>

namespace tv {
namespace {

// New messages go in front, so the oldest text is at the end, where the cut is made.
TEST(LogModel, NewestFirstAndTheOldestGoPast15000Characters) {
    LogModel log;
    log.addMessage("first");
    log.addMessage("second");
    EXPECT_EQ(log.text(), "second\r\nfirst\r\n");

    LogModel full;
    full.addMessage(std::string(15098, 'x'));  // 15100 characters with its line end
    full.addMessage("new");
    // The limit applies to the older text, not the total: 15100 characters are cut to 15000,
    // losing 98 x's and the line end, and the new line's 5 come on top.
    EXPECT_EQ(full.text(), "new\r\n" + std::string(15000, 'x'));
}

// Each line's time of day beside it, never in its text; a message of two
// lines has one time, and the lines cut off take their times with them.
TEST(LogModel, EachLineHasItsTimeBesideTheText) {
    LogModel log;
    std::deque<std::string> clock = {"09:00:01", "09:00:02", "09:00:03", "09:00:04"};
    log.timeOfDay = [&] {
        std::string t = clock.front();
        clock.pop_front();
        return t;
    };
    log.addMessage("Error: 404 - Url: http://h/a");
    log.addMessage("two\r\nlines");
    EXPECT_EQ(log.text(), "two\r\nlines\r\nError: 404 - Url: http://h/a\r\n");
    EXPECT_EQ(log.times(), (std::deque<std::string>{"09:00:02", "", "09:00:01"}));
    EXPECT_EQ(log.urlsText(), "http://h/a");

    // 7500 lines of one character and its line end, then one more: the
    // oldest go, and their times with them.
    log.Clear();
    EXPECT_TRUE(log.times().empty());
    std::string lines = "x";
    for (int i = 1; i < 7500; ++i) lines += "\r\nx";
    log.addMessage(lines);
    ASSERT_EQ(log.times().size(), 7500u);
    log.addMessage("new");
    EXPECT_EQ(log.text().size(), 5u + 15000u);
    EXPECT_EQ(log.times().size(), 1u + 5000u);  // 15000 characters are 5000 lines of "x\r\n"
    EXPECT_EQ(log.times().front(), "09:00:04");
    EXPECT_EQ(log.times()[1], "09:00:03");
}

TEST(LogModel, TheDefaultTimeIsTheTimeOfDay) {
    const std::string t = LocalTimeOfDay();
    ASSERT_EQ(t.size(), 8u);
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(t[i]))) << t;
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
}

TEST(LogModel, UrlsComeFromEveryLineThatNamesOne) {
    LogModel log;
    log.addMessage("Error: 404 - Url: http://h/a.html");
    log.addMessage("nothing here");
    log.addMessage("skipping: is text/html - Url: http://h/b.html Url: tail");
    // A line is split at its first "Url: ", so a second one stays in the result. The order is the
    // log's, newest first, with no line end after the last.
    EXPECT_EQ(log.urlsText(), "http://h/b.html Url: tail\r\nhttp://h/a.html");
    LogModel none;
    none.addMessage("url: lower case does not count");
    EXPECT_EQ(none.urlsText(), "");
}

TEST(LogModel, FirstMessageDocksAndShowsAndToggleFlipsTheVisiblePart) {
    LogModel log;
    int layouts = 0;
    log.onLayoutChanged = [&] { ++layouts; };
    EXPECT_FALSE(log.loaded());
    log.addMessage("x");
    EXPECT_TRUE(log.loaded());
    EXPECT_TRUE(log.Docked());
    EXPECT_TRUE(log.LogVisible());
    EXPECT_GT(layouts, 0);
    log.ToggleLog();
    EXPECT_FALSE(log.paneVisible());
    log.addMessage("y");  // a message shows the hidden log again
    EXPECT_TRUE(log.paneVisible());

    // Undocking moves the visible log from the pane to its own window; ToggleLog and new messages
    // then act on that window.
    log.setDocked(false);
    EXPECT_FALSE(log.paneVisible());
    EXPECT_TRUE(log.windowVisible());
    log.ToggleLog();
    EXPECT_FALSE(log.LogVisible());
    log.addMessage("z");
    EXPECT_TRUE(log.windowVisible());
    log.unload();
    EXPECT_FALSE(log.loaded());
}

}  // namespace
}  // namespace tv
