// Tests of Apply Base, the Auto-BuildBase rule, the reset copy and dragging
// rows in LinkDocument.
#include "main/linkbase.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/scripted_host.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

TEST(LinkBase, ApplyBaseChangesOnlyRelativeEntries) {
    struct Case {
        const char* base;
        Rows expected;
    };
    const Case cases[] = {
        {"http://h/a/", {"http://h/a/x", "http://h/y", "ftp://f/z", "http://h/a/"}},
        {"img/", {"img/x", "img//y", "ftp://f/z", "img/"}},
    };
    for (const Case& c : cases) {
        LinkList list;
        for (const char* r : {"x", "/y", "ftp://f/z", ""}) list.append(r);
        List_ApplyBase(list, c.base);
        EXPECT_EQ(list.rows(), c.expected) << c.base;
    }
}

TEST(LinkDocument, ApplyBaseBuildsAnEmptyBaseFirst) {
    struct Case {
        const char* base;
        const char* page;
        const char* baseAfter;
        Rows rowsAfter;
        int readies;
    };
    const Case cases[] = {
        {"", "", "", {"x", "/y"}, 0},  // nothing to apply: list unchanged
        {"", "http://p/d/i.html", "http://p/d/", {"http://p/d/x", "http://p/y"}, 1},
        {"b/", "http://p/d/i.html", "b/", {"b/x", "b//y"}, 1},
    };
    for (const Case& c : cases) {
        LinkDocument doc;
        int readies = 0;
        doc.onReady = [&] { ++readies; };
        doc.setBase(c.base);
        doc.setPageAddress(c.page);
        doc.links().append("x");
        doc.links().append("/y");
        doc.ApplyBase();
        EXPECT_EQ(doc.base(), c.baseAfter) << c.base << " | " << c.page;
        EXPECT_EQ(doc.links().rows(), c.rowsAfter) << c.base << " | " << c.page;
        EXPECT_EQ(readies, c.readies) << c.base << " | " << c.page;
    }
}

TEST(LinkDocument, AutoBuildBase) {
    struct Case {
        int mode;
        const char* base;
        const char* page;
        const char* expected;
    };
    const char* page = "http://p/d/i.html?q=1";
    const Case cases[] = {
        {0, "", page, ""},     {1, "   ", page, "http://p/d/"},
        {1, "b/", page, "b/"}, {2, "b/", page, "http://p/d/"},
        {2, "b/", "", "b/"},  // an empty page address leaves the BASE
        {3, "", page, ""},     {-1, "", page, ""},
    };
    for (const Case& c : cases) {
        LinkDocument doc;
        int changed = 0;
        doc.onBaseChanged = [&] { ++changed; };
        doc.setBase(c.base);
        doc.setPageAddress(c.page);
        doc.Task_Buildbase(c.mode);
        EXPECT_EQ(doc.base(), c.expected) << "mode " << c.mode << " base '" << c.base << "'";
        EXPECT_EQ(changed, doc.base() != c.base ? 1 : 0) << "mode " << c.mode;
    }
}

TEST(LinkDocument, RemoveEntryShowsReady) {
    LinkDocument doc;
    int readies = 0;
    doc.onReady = [&] { ++readies; };
    doc.links().append("only");
    doc.List_RemoveEntry(0);
    EXPECT_TRUE(doc.links().empty());
    EXPECT_EQ(doc.links().selected(), -1);
    EXPECT_EQ(readies, 1);
}

TEST(LinkDocument, DraggingMovesTheTextRowByRow) {
    LinkDocument doc;
    for (const char* r : {"0", "1", "2"}) doc.links().append(r);
    doc.dragDown(0);
    EXPECT_EQ(doc.dragAnchor(), 1);
    doc.dragDown(0);  // a press whose release went elsewhere, then the next one
    EXPECT_EQ(doc.dragAnchor(), 1);
    doc.dragMove(1);
    doc.dragMove(2);
    EXPECT_EQ(doc.links().rows(), (Rows{"1", "2", "0"}));
    EXPECT_EQ(doc.links().selected(), 2);
    doc.dragMove(-1);  // above the list counts as the top row
    EXPECT_EQ(doc.links().rows(), (Rows{"0", "1", "2"}));
    doc.dragUp();
    EXPECT_EQ(doc.dragAnchor(), 0);
    doc.dragMove(2);  // no button held: nothing
    EXPECT_EQ(doc.links().rows(), (Rows{"0", "1", "2"}));

    LinkDocument empty;
    empty.dragDown(ListRowCalc(16, 5, 0, 0));  // -1 on an empty list: no drag starts
    EXPECT_EQ(empty.dragAnchor(), 0);
}

// A pop-up menu may take the release of a press on the list: the next press
// still drags its own row, not the one pressed before.
TEST(LinkDocument, EveryPressDragsItsOwnRow) {
    LinkDocument doc;
    for (const char* r : {"0", "1", "2"}) doc.links().append(r);
    doc.dragDown(0);  // its release never comes
    doc.dragDown(2);
    EXPECT_EQ(doc.dragAnchor(), 3);
    doc.dragMove(1);
    EXPECT_EQ(doc.links().rows(), (Rows{"0", "2", "1"}));
}

TEST(LinkDocument, DraggingWorksBeyondSixteenBitRows) {
    LinkDocument doc;
    doc.links().reserve(40000);
    for (int i = 0; i < 40000; ++i) doc.links().append(std::to_string(i));
    doc.dragDown(39999);
    doc.dragMove(39998);
    doc.dragUp();
    EXPECT_EQ(doc.links().row(39998), "39999");
    EXPECT_EQ(doc.links().row(39999), "39998");
}

}  // namespace
}  // namespace tv
