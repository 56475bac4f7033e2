// Tests of the site-map import: how the kinds join into addresses, the tab
// rule, duplicates, the header warning, the status captions and a file that
// cannot be opened.
#include "listio/itmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lineends.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "url/linklist.h"

namespace tv {
namespace {

using Rows = std::vector<std::string>;

const std::string H = std::string(kItMapHeader) + "\r\n";

TEST(ItMap, KindsJoinAsTheyStand) {
    struct Case {
        std::string text;
        Rows before, after;
    };
    const Case cases[] = {
        {H + "DOMAIN##h\r\nFOLDER##/a/\r\nFILE##x.html\r\nFILE##y.html\r\n",
         {},
         {"http://h/a/x.html", "http://h/a/y.html"}},
        // A file before any folder: the bare name. No "/" is ever put between.
        {H + "FILE##x.html\r\nDOMAIN##h\r\nFOLDER##a\r\nFILE##b", {}, {"x.html", "http://hab"}},
        // A second domain waits for the next folder.
        {H + "DOMAIN##h\r\nFOLDER##/a/\r\nDOMAIN##k\r\nFILE##1\r\nFOLDER##/b/\r\nFILE##2",
         {},
         {"http://h/a/1", "http://k/b/2"}},
        // The value ends at the first tab; lines ended by a lone CR.
        {H + "DOMAIN##h\tsize 4\rFOLDER##/\t\t9\rFILE##x.zip\t1024\t2004-01-01\r",
         {},
         {"http://h/x.zip"}},
        // Already in the list in any letter case, or twice in the map: once.
        {H + "DOMAIN##h\r\nFOLDER##/a/\r\nFILE##X.html\r\nEXTRALINK##ftp://o/b\r\nFILE##x.html\r\n",
         {"HTTP://H/A/x.HTML"},
         {"HTTP://H/A/x.HTML", "ftp://o/b"}},
        // Kinds are case-sensitive; lines without "##" and other kinds are skipped.
        {H + "domain##q\r\nno marks here\r\nSIZE##12\r\nEXTRALINK##http://e/\r\n##x\r\n",
         {"a"},
         {"a", "http://e/"}},
        // The first "##" splits: the rest is the value.
        {H + "EXTRALINK##http://e/##x\r\n", {}, {"http://e/##x"}},
        // An empty file: nothing, not even the warning.
        {"", {"a"}, {"a"}},
    };
    for (const Case& c : cases) {
        LinkList list;
        list.assign(c.before);
        test::ScriptedHost host;
        ItMap_ImportText(c.text, list, host);
        EXPECT_EQ(list.rows(), c.after) << c.text;
        EXPECT_TRUE(host.messages.empty()) << c.text;
    }
}

// A site map with LF line ends (as tools on Linux write it), in every
// line-end form: every line is read.
TEST(ItMap, EveryLineEndEndsALine) {
    const std::string lf = test::readBytes(std::string(TARVIK_FIXTURES) + "/sitemap_lf.map");
    for (const test::LineEndForm& form : test::kLineEndForms) {
        test::TempDir dir;
        test::writeBytes(dir / "site.map", test::withLineEnds(lf, form.end));
        LinkList list;
        test::ScriptedHost host;
        ASSERT_TRUE(ItMap_Import(dir / "site.map", list, host));
        EXPECT_EQ(list.rows(), (Rows{"http://h.example/a/x.html", "http://h.example/a/y.zip",
                                     "ftp://o.example/b"}))
            << form.name;
        EXPECT_TRUE(host.messages.empty()) << form.name;  // the header was its own line
    }
}

TEST(ItMap, WrongHeaderWarnsAndGoesOn) {
    LinkList list;
    test::ScriptedHost host;
    std::vector<std::string> captions;
    ItMap_ImportText("### SITEMAP2 INTELLITAMPER\r\nEXTRALINK##http://e/\r\n\r\nx", list, host,
                     [&captions](const std::string& c) { captions.push_back(c); });
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Not an Intellitemper Map File maybe");
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(host.messages[0].title, "");
    EXPECT_EQ(list.rows(), Rows{"http://e/"});
    EXPECT_EQ(captions,
              (std::vector<std::string>{"1 Line(s) read.", "2 Line(s) read.", "3 Line(s) read."}));
    EXPECT_EQ(host.yields, 3);
}

TEST(ItMap, AFileThatCannotBeOpenedAddsNothing) {
    test::TempDir dir;
    LinkList list;
    list.append("a");
    test::ScriptedHost host;
    EXPECT_FALSE(ItMap_Import(dir / "none.map", list, host));
    EXPECT_EQ(host.lastText(),
              "Failed to open " + dir / "none.map" + ":\r\nNo such file or directory");
    EXPECT_EQ(list.rows(), Rows{"a"});

    test::writeBytes(dir / "site.map", H + "DOMAIN##h\r\nFOLDER##/\r\nFILE##i.html\r\n");
    EXPECT_TRUE(ItMap_Import(dir / "site.map", list, host));
    EXPECT_EQ(list.rows(), (Rows{"a", "http://h/i.html"}));
}

}  // namespace
}  // namespace tv
