#include "core/history.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/lineends.h"
#include "support/tempdir.h"

namespace tv {
namespace {

using Entries = std::vector<std::string>;

HistoryList listOf(Entries e) {
    HistoryList l;
    l.append(std::move(e));
    return l;
}

TEST(History, AddMovesToTopCaseSensitive) {
    struct Case {
        Entries before;
        std::string add;
        Entries after;
    } cases[] = {
        {{}, "http://a/", {"http://a/"}},
        {{"http://a/"}, "http://a/", {"http://a/"}},
        {{"http://a/"}, "HTTP://A/", {"HTTP://A/", "http://a/"}},
        {{"x", "y", "z", "w"}, "z", {"z", "x", "y", "w"}},
        {{"x", "b", "b", "c"}, "b", {"b", "x", "c"}},  // hand-edited duplicates
        {{"x"}, "", {"", "x"}},
        {{"", "x"}, "", {"", "x"}},
    };
    for (const Case& c : cases) {
        HistoryList l = listOf(c.before);
        History_Add(l, c.add);
        EXPECT_EQ(l.entries(), c.after) << c.add;
        EXPECT_EQ(l.text(), c.add);
    }
}

TEST(History, LoadAppendsEveryLineUntrimmedWhileDisabled) {
    test::TempDir dir;
    test::writeBytes(dir / "h.hst", " a \r\n\r\nb\rc\nd");
    HistoryList l = listOf({"first"});
    std::vector<std::pair<HistoryList::Change, bool>> seen;
    l.onChanged = [&](HistoryList::Change c) { seen.emplace_back(c, l.enabled()); };
    ASSERT_TRUE(History_Load(l, dir / "h.hst"));
    EXPECT_EQ(l.entries(), (Entries{"first", " a ", "", "b", "c", "d"}));
    using C = HistoryList::Change;
    EXPECT_EQ(seen, (std::vector<std::pair<C, bool>>{
                        {C::Enabled, false}, {C::Entries, false}, {C::Enabled, true}}));
}

// A history kept by hand or by a script: each line an entry, whatever ends
// it; saved again with CR LF.
TEST(History, EveryLineEndEndsAnEntry) {
    for (const test::LineEndForm& form : test::kLineEndForms) {
        test::TempDir dir;
        test::writeBytes(dir / "h.hst",
                         test::withLineEnds("http://a/\n\nhttp://b/x y\n", form.end));
        HistoryList l;
        ASSERT_TRUE(History_Load(l, dir / "h.hst"));
        EXPECT_EQ(l.entries(), (Entries{"http://a/", "", "http://b/x y"})) << form.name;
        ASSERT_TRUE(History_Save(l, dir / "h.hst"));
        EXPECT_EQ(test::readBytes(dir / "h.hst"), "http://a/\r\n\r\nhttp://b/x y\r\n");
    }
}

TEST(History, MissingOrEmptyFileLeavesListUnchanged) {
    test::TempDir dir;
    test::writeBytes(dir / "empty.hst", "");
    HistoryList l = listOf({"x"});
    int changes = 0;
    l.onChanged = [&](HistoryList::Change) { ++changes; };
    // Both cases return false and report no change at all, so a first start without a file is
    // harmless.
    EXPECT_FALSE(History_Load(l, dir / "missing.hst"));
    EXPECT_FALSE(History_Load(l, dir / "empty.hst"));
    EXPECT_EQ(l.entries(), Entries{"x"});
    EXPECT_EQ(changes, 0);
}

TEST(History, SaveLoadRoundTrip) {
    test::TempDir dir;
    HistoryList l = listOf({"http://a/", "", " spaced ", "last"});
    ASSERT_TRUE(History_Save(l, dir / "h.hst"));
    EXPECT_EQ(test::readBytes(dir / "h.hst"), "http://a/\r\n\r\n spaced \r\nlast\r\n");
    HistoryList back;
    ASSERT_TRUE(History_Load(back, dir / "h.hst"));
    EXPECT_EQ(back.entries(), l.entries());
}

TEST(History, TaskRecordsAndSavesBoth) {
    test::TempDir dir;
    std::string af = dir / "tarvik.hst", ff = dir / "tarvik.dir.hst";
    HistoryList addr, folder;
    History_Load(addr, af);
    History_Load(folder, ff);

    // A start without a Get: the address box holds " http://", the folder box
    // nothing. The address history stays empty but both files now exist.
    Task_History_Do(addr, " http://", folder, "  ", af, ff);
    EXPECT_TRUE(addr.entries().empty());
    EXPECT_EQ(folder.entries(), Entries{""});
    EXPECT_EQ(test::readBytes(af), "");
    EXPECT_EQ(test::readBytes(ff), "\r\n");
    EXPECT_TRUE(std::filesystem::exists(af));

    Task_History_Do(addr, "  http://a/x ", folder, " /dl/ ", af, ff);
    Task_History_Do(addr, "http://b/", folder, "", af, ff);
    // An empty address leaves its list alone, while the empty folder is already on top and is not
    // doubled.
    Task_History_Do(addr, "", folder, "", af, ff);
    EXPECT_EQ(addr.entries(), (Entries{"http://b/", "http://a/x"}));
    EXPECT_EQ(folder.entries(), (Entries{"", "/dl/"}));
    EXPECT_EQ(test::readBytes(af), "http://b/\r\nhttp://a/x\r\n");
    EXPECT_EQ(test::readBytes(ff), "\r\n/dl/\r\n");
}

}  // namespace
}  // namespace tv
