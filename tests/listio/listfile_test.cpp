// Tests of list files: the line ends, every line a row as it stands,
// appending to a list, a file that cannot be read, the bytes a save writes,
// the round trip, and a save that fails.
#include "listio/listfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/lineends.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/linklist.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

TEST(ListFile, EveryLineIsARowAsItStands) {
    struct Case {
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb\r\n", {"a", "b"}},  // LF ends a line, as every Linux tool writes it
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: two line ends
        {"a\rb\r", {"a", "b"}},
        {"x\r\r\n", {"x", ""}},
        {"\r\n", {""}},
        {"", {}},
        {" a \r\n a \r\nA", {" a ", " a ", "A"}},  // no trimming, duplicates kept
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::writeBytes(dir / "l.tls", c.text);
        LinkList list;
        test::ScriptedHost host;
        EXPECT_TRUE(ListFile_Load(dir / "l.tls", list, &host));
        EXPECT_EQ(list.rows(), c.rows) << c.text;
        EXPECT_EQ(host.yields, static_cast<long>(c.rows.size()));
        EXPECT_EQ(host.busyDepth, 0);
        EXPECT_GE(host.maxBusyDepth, 1);
    }
}

std::string fixture(const char* name) {
    return test::readBytes(std::string(TARVIK_FIXTURES) + "/" + name);
}

// The list file as `printf 'a.gz\nb.png\n'` writes it: one row a line in
// every line-end form, and saved again with CR LF.
TEST(ListFile, LinuxLineEndsReadAsRowsAndAreSavedWithCrLf) {
    const std::string lf = fixture("list_lf.tls");
    const Rows rows = {"a.gz", "b.png", "", "http://h/c d.zip", "../up.txt"};
    for (const test::LineEndForm& form : test::kLineEndForms) {
        test::TempDir dir;
        test::writeBytes(dir / "l.tls", test::withLineEnds(lf, form.end));
        LinkList list;
        ASSERT_TRUE(ListFile_Load(dir / "l.tls", list, nullptr));
        EXPECT_EQ(list.rows(), rows) << form.name;
        EXPECT_EQ(ListFile_Text(list, nullptr), fixture("list_lf_saved.tls")) << form.name;
    }
}

TEST(ListFile, AppendsToTheList) {
    LinkList list;
    list.append("a");
    ListFile_LoadText("A\r\nb", list, nullptr);
    EXPECT_EQ(list.rows(), (Rows{"a", "A", "b"}));
    EXPECT_TRUE(list.contains("B"));
}

TEST(ListFile, AFileThatCannotBeReadLeavesTheList) {
    LinkList list;
    list.append("a");
    EXPECT_FALSE(ListFile_Load("/nonexistent/list.tls", list, nullptr));
    EXPECT_EQ(list.rows(), Rows{"a"});
}

// Every row followed by CR LF, so a relative row, a blank and an empty last
// row all come back as they went.
TEST(ListFile, SavedRowsComeBackAsTheyWent) {
    const Rows rows = {"a", "b", "http://h/c", " ", "../d e.zip", ""};
    LinkList list;
    list.assign(rows);
    test::TempDir dir;
    test::writeBytes(dir / "l.tls", "an older, longer file that the save replaces whole");
    test::ScriptedHost host;
    ASSERT_TRUE(ListFile_Save(dir / "l.tls", list, host));
    EXPECT_EQ(test::readBytes(dir / "l.tls"), "a\r\nb\r\nhttp://h/c\r\n \r\n../d e.zip\r\n\r\n");
    EXPECT_EQ(host.yields, static_cast<long>(rows.size()));
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_GE(host.maxBusyDepth, 1);
    EXPECT_TRUE(host.messages.empty());

    LinkList back;
    ASSERT_TRUE(ListFile_Load(dir / "l.tls", back, nullptr));
    EXPECT_EQ(back.rows(), rows);
}

TEST(ListFile, AFailedSaveIsReportedAndTheListStays) {
    LinkList list;
    list.assign({"a", "b"});
    test::TempDir dir;
    test::ScriptedHost host;
    const std::string path = dir / "missing/l.tls";
    EXPECT_FALSE(ListFile_Save(path, list, host));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "While saving the file, the following Error occured:\r\n\r\n"
              "No such file or directory\r\n\r\nThe Filename was:\r\n" +
                  path);
    EXPECT_EQ(host.messages[0].title, "Saving List");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(list.rows(), (Rows{"a", "b"}));
}

// Rows appended to a list that has rows go in between yields too: the list
// keeps its index current row by row, longer than a frame for a million.
TEST(ListFile, AppendingServesTheEventLoopWhileTheRowsGoIn) {
    LinkList list;
    list.assign({"first"});
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "r\r\n";
    test::ScriptedHost host;
    std::vector<std::size_t> sizes;
    host.onYield = [&] { sizes.push_back(list.size()); };
    ListFile_LoadText(text, list, &host);
    EXPECT_EQ(list.size(), 5001u);
    EXPECT_TRUE(
        std::any_of(sizes.begin(), sizes.end(), [](std::size_t n) { return n > 1 && n < 5001; }));
}

// The window serves its events between the rows of a save, and a key there
// may change the list meanwhile: the file holds the rows as they are when
// each is written, and nothing is read from rows that went away.
TEST(ListFile, AListChangedWhileItIsWrittenIsReadAsItIsNow) {
    struct Case {
        const char* change;
        void (*act)(LinkList&);
        std::string bytes;
    };
    std::string grown = "a\r\nb\r\nc\r\n";
    for (int i = 0; i < 64; ++i) grown += "z\r\n";
    const Case cases[] = {
        {"emptied", [](LinkList& l) { l.clear(); }, "a\r\n"},
        // Growing past its capacity moves every row elsewhere.
        {"grown",
         [](LinkList& l) {
             for (int i = 0; i < 64; ++i) l.append("z");
         },
         grown},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.change);
        LinkList list;
        list.assign({"a", "b", "c"});
        list.rewrite([](std::vector<std::string>& rows) { rows.shrink_to_fit(); });
        test::ScriptedHost host;
        bool changed = false;
        host.onYield = [&] {
            if (!std::exchange(changed, true)) k.act(list);
        };
        EXPECT_EQ(ListFile_Text(list, &host), k.bytes);
    }
}

}  // namespace
}  // namespace tv
