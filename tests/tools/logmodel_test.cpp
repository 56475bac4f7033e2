// The log's text rules, its List Urls extraction and its docking states.
#include "tools/logmodel.h"

#include <gtest/gtest.h>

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
