// Tests of the pad file: the example document written byte for byte and read
// back, the escapes, the reader's rules for odd and broken files in one
// table, round trips of every filter type, and a save that cannot write.
#include "filter/padfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "filter/pad_support.h"
#include "filter/xmlparser.h"
#include "support/tempdir.h"

namespace tv {
namespace {

using test::describe;
using test::PadRig;

// Returns the raw bytes of a file in the folder named by the TARVIK_FIXTURES macro. The tests
// compare CR LF pairs and tabs exactly, so nothing may translate line ends on the way.
std::string fixture(const char* name) {
    return test::readBytes(std::string(TARVIK_FIXTURES) + "/" + name);
}

// The document of the example: "Group 1" holding a "File Type" filter with
// image checked, then "tidy", a collapsed "Cleanup" filter, selected.
void buildExample(FilterPad& pad) {
    GlistModel& l = pad.list();
    // Each SilentAdd here lands after the one before, and its last argument is the nesting level:
    // 0 for the group, 1 for the filter inside it. The returned index is what the setters for the
    // check box and the collapsed state take.
    int g = l.SilentAdd("Group 1", nullptr, 0, 0);
    l.setEntryEnabled(g, true);
    auto types = pad.createFilter("File Type");
    // The order given here is not the order written. The document lists archive before image, so
    // the checked image is the second category and its flag is bit 1, which gives opts 2.
    types->setCategories({{"image (.jpg,.png)", true}, {"archive (.zip,.rar)", false}});
    l.setEntryEnabled(l.SilentAdd("File Type", std::move(types), 0, 1), true);
    auto tidy = pad.createFilter("Cleanup");
    CleanupSettings rules;
    // The two rules together make the opts value 17 of the document, that is 1 + 16.
    rules.set(kCleanupCutHash, true);
    rules.set(kCleanupRemoveDoubles, true);
    tidy->setCleanup(rules);
    int t = l.SilentAdd("tidy", std::move(tidy), 0, 0);
    l.setEntryEnabled(t, true);
    l.setCollapsed(t, true);
    // Entries count from 1: the group is 1, the "File Type" filter 2 and "tidy" 3. This is set
    // last, once the entry it names exists.
    l.setEntryIndex(3);
}

TEST(PadFile, WritesTheExampleByteForByte) {
    test::TempDir dir;
    PadRig rig(dir / "default.fdk");
    buildExample(rig.pad);
    const std::string expected = fixture("filterdeck_example.fdk");
    // Stops here on an empty fixture, so that the comparisons below have real text to match.
    ASSERT_FALSE(expected.empty());
    // WriteFilterDeck ends without a line break, while the saved file ends with one. A caller
    // comparing the two has to add the CR LF itself.
    EXPECT_EQ(WriteFilterDeck(rig.pad.list()) + "\r\n", expected);
    // Save reports through its return value: an empty string is success, anything else is the
    // message for the user.
    EXPECT_EQ(rig.pad.Save(), "");
    EXPECT_EQ(test::readBytes(dir / "default.fdk"), expected);
    // Written beside the file and renamed over it: nothing else is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PadFile, ReadsTheExampleBack) {
    // Two separate pads, so nothing that buildExample put into one can stand in for something the
    // reader failed to put into the other.
    PadRig built, read;
    buildExample(built.pad);
    const std::string text = fixture("filterdeck_example.fdk");
    ReadFilterDeck(text, read.pad);
    EXPECT_EQ(describe(read.pad), describe(built.pad));
    // The same picture spelled out in full. The comparison above would still pass if the reader
    // and buildExample went wrong in the same way, and this one would not.
    EXPECT_EQ(describe(read.pad),
              "sel=3 | 0 G 'Group 1' e1 c0 | 1 F 'File Type' File Type e1 c0 {<data "
              "name=\"entries\" value=\"archive(.zip,.rar)image(.jpg,.png)\" />\r\n<data "
              "name=\"opts\" value=\"2\" />} | 0 F 'tidy' Cleanup e1 c1 {<data name=\"opts\" "
              "value=\"17\" />}");
    EXPECT_EQ(WriteFilterDeck(read.pad.list()) + "\r\n", text);
    EXPECT_TRUE(read.host.messages.empty());
}

TEST(PadFile, Escapes) {
    struct Case {
        const char* text;
        const char* written;
    };
    // The quotation mark is written as "&quote;", not as the "&quot;" of XML, and files depend on
    // that spelling. The second and third rows hold texts that already look like escapes: "&gt;"
    // becomes "&amp;gt;" and must come back as "&gt;". Decoding "&amp;" first and then scanning
    // the result again would turn it into ">".
    const Case cases[] = {
        {"a \"b\" & c > d", "a &quote;b&quote; &amp; c &gt; d"},
        {"&gt;", "&amp;gt;"},
        {"&quote;&lt;", "&amp;quote;&amp;lt;"},
        {"x</filter <group y", "x&lt;/filter &lt;group y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeFdk(c.text), c.written);
        EXPECT_EQ(UnescapeFdk(c.written), c.text);
    }
    // Files from before "<" was escaped wrote a "&lt;" text as "&amp;lt;".
    EXPECT_EQ(UnescapeFdk("&amp;lt;group"), "&lt;group");
}

// A caption or text holding the text of a start or end tag is written so that
// it reads back where it was; before "<" was escaped, "</filter" in a caption
// ended the filter early and a "<group " in a find text became a group.
TEST(PadFile, TagTextsInCaptionsAndValuesReadBackInPlace) {
    PadRig a, b;
    GlistModel& l = a.pad.list();
    // The group's caption holds its own end tag. If that were taken for the real one, the filter
    // added next on level 1 would no longer be inside the group.
    l.setEntryEnabled(l.SilentAdd("g </group> x", nullptr, 0, 0), true);
    auto find = a.pad.createFilter("Find (and Replace)");
    find->setFindReplace({"<group caption=\"x\" >", "</filter>", FindPosition::Anywhere,
                          FindAction::Replace, false, false});
    l.setEntryEnabled(l.SilentAdd("see </filter", std::move(find), 0, 1), true);
    // A caption that is a complete filter start tag, which must not produce an additional entry
    // when read.
    l.setEntryEnabled(
        l.SilentAdd("<filter type=\"Cleanup\" >", a.pad.createFilter("Cleanup"), 0, 0), true);
    const std::string text = WriteFilterDeck(l);
    ReadFilterDeck(text, b.pad);
    EXPECT_EQ(describe(b.pad), describe(a.pad));
    // describe shows the values as DataRead gives them, still escaped. This looks at the text the
    // filter really holds after reading.
    EXPECT_EQ(b.filter(2).findReplace().find, "<group caption=\"x\" >");
}

// Only the data lines are indented: a line break inside a value (a file may
// hold one) reads back without tabs put into it.
TEST(PadFile, LineBreaksInsideValuesReadBackUnchanged) {
    PadRig a, b;
    GlistModel& l = a.pad.list();
    auto find = a.pad.createFilter("Find (and Replace)");
    // The replace text has a tab of its own after the line break, followed by the start of a data
    // tag. The tab must survive, so a reader may not simply strip tabs after line breaks, and the
    // "<data" must not count as a data line.
    find->setFindReplace(
        {"a\r\nb", "c\r\n\t<data", FindPosition::Anywhere, FindAction::Replace, false, false});
    l.setEntryEnabled(l.SilentAdd("two\r\nlines", std::move(find), 0, 0), true);
    const std::string text = WriteFilterDeck(l);
    // On level 0 a data line is indented by two tabs. The "b" after the break inside the value
    // stands at the very start of its line, which shows that the indent goes on once per data line
    // and not after every line break.
    EXPECT_NE(text.find("\t\t<data name=\"find\" value=\"a\r\nb\" />\r\n"), std::string::npos)
        << text;
    ReadFilterDeck(text, b.pad);
    EXPECT_EQ(describe(b.pad), describe(a.pad));
    EXPECT_EQ(b.filter(1).findReplace().replace, "c\r\n\t<data");
}

TEST(PadFile, RoundTripOfEveryType) {
    PadRig a, b;
    FilterPad& pad = a.pad;
    GlistModel& l = pad.list();
    // The levels run 0, 1, 2, 2, 1, 0, 0, 0 over the eight entries, so the text must close one
    // group after "ps", another after "fr", and end with a group that holds nothing.
    l.SilentAdd("outer", nullptr, 0, 0);  // check box off
    int inner = l.SilentAdd("inner", nullptr, 0, 1);
    l.setEntryEnabled(inner, true);
    l.setCollapsed(inner, true);

    auto types = pad.createFilter("File Type");
    std::vector<FileTypeCategory> many;
    // Numbering from 100 keeps every name four characters long, so alphabetical order equals the
    // order of creation and the indexes 30 to 32 checked below still mean the same categories.
    for (int i = 0; i < 33; ++i)
        many.push_back(
            {"c" + std::to_string(100 + i) + " (.e" + std::to_string(i) + ")", i % 3 == 0});
    // Index 30 is already checked, being divisible by 3. This adds 31 and 32, which puts checked
    // categories on both sides of the limit of the bit set.
    many[30].checked = many[31].checked = many[32].checked = true;
    types->setCategories(many);
    l.setEntryEnabled(l.SilentAdd("types", std::move(types), 0, 2), true);
    auto ps = pad.createFilter("Pre- and Suf-fix");
    // The leading space and the quotation marks are there to show that values are neither trimmed
    // nor cut at a quote.
    ps->setPreSuffix({" .zip", "http://h/\"q\"", true, true});
    l.SilentAdd("ps", std::move(ps), 0, 2);
    auto fr = pad.createFilter("Find (and Replace)");
    fr->setFindReplace({"a&b", "c>d", FindPosition::Back, FindAction::Cut, true, true});
    l.SilentAdd("fr", std::move(fr), 0, 1);
    auto ow = pad.createFilter("OneWildcard*");
    ow->setOneWildcard({kWildcardCutAround, "x*<y>"});
    l.setCollapsed(l.SilentAdd("ow", std::move(ow), 0, 0), true);
    auto cu = pad.createFilter("Cleanup");
    // 31 is 1 + 2 + 4 + 8 + 16, so the five lowest rule bits are all set.
    cu->setCleanup({31});
    // An empty caption is legal and must keep its entry.
    l.SilentAdd("", std::move(cu), 0, 0);
    l.SilentAdd("last group", nullptr, 0, 0);
    l.setEntryIndex(4);

    const std::string text = WriteFilterDeck(l);
    ReadFilterDeck(text, b.pad);
    // The pictures match although two check marks are lost, because describe shows the opts
    // number, and that number leaves out categories 31 and 32 in both pads.
    EXPECT_EQ(describe(b.pad), describe(a.pad));
    EXPECT_EQ(WriteFilterDeck(b.pad.list()), text);
    // The bit set holds the flags of the first 31 categories only.
    const auto& cats = b.filter(3).categories();
    // Must hold before the indexing below, which would otherwise run past the end of a shorter
    // list.
    ASSERT_EQ(cats.size(), 33u);
    EXPECT_TRUE(cats[30].checked);
    EXPECT_FALSE(cats[31].checked);
    EXPECT_FALSE(cats[32].checked);
    // The additional parentheses are needed: the preprocessor does not treat braces as grouping
    // and would split the macro's arguments at the commas inside them.
    EXPECT_EQ(b.filter(4).preSuffix(), (PreSuffixSettings{" .zip", "http://h/\"q\"", true, true}));
}

TEST(PadFile, DefaultCategoriesWithBothImagesCheckedWriteOpts48) {
    PadRig rig;
    auto f = rig.pad.createFilter("File Type");
    // Indexes count from 0 and each is a bit number: 4 and 5 give 16 + 32 = 48. The filter keeps
    // the categories createFilter gave it and is never added to the list, since DataRead works on
    // the filter alone.
    f->setCategoryChecked(4, true);  // image
    f->setCategoryChecked(5, true);  // image other
    EXPECT_NE(f->DataRead().find("<data name=\"opts\" value=\"48\" />"), std::string::npos);
}

TEST(PadFile, ReaderRules) {
    // What a "Cleanup" filter shows when its data lines are absent or set no rule.
    const std::string cleanup0 = "{<data name=\"opts\" value=\"0\" />}";
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
        int messages = 0;
    };
    // Some results are easy to misread. A selection beyond the last entry becomes 0, as with 9
    // over one entry, while 1.6 over two entries gives 2. An unclosed group is kept without a
    // message when no group is nested in it; with one nested, "a" is dropped with one message and
    // "b" and "c" land on level 0. A wrongly cased Group tag is passed over, but the filter inside
    // it is still read, on level 0.
    const Case cases[] = {
        {"no tag leaves the pad", "no tags here", "sel=1 | 0 G 'before' e0 c0"},
        {"another first tag empties it",
         "<?xml version=\"1.0\"?><filterdeck selected=\"0\"><group caption=\"g\" "
         "enabled=\"1\"></group></filterdeck>",
         "sel=0"},
        {"the root's name is exact", "<FilterDeck selected=\"0\"><group caption=\"g\"></group>",
         "sel=0"},
        {"group and filter names are exact",
         "<filterdeck selected=\"0\"><Group caption=\"g\"><filter type=\"Cleanup\" caption=\"c\" "
         "enabled=\"1\"></filter></Group><Filter type=\"Cleanup\" caption=\"d\"></Filter>"
         "</filterdeck>",
         "sel=0 | 0 F 'c' Cleanup e1 c0 " + cleanup0},
        {"attributes, data tags and end tags in any case",
         "<filterdeck SELECTED=\"2\"><group CAPTION=\"g\" Enabled=\"1\" collapsed=\"1\"></GROUP>"
         "<filter type=\"Cleanup\" caption=\"c\" ENABLED=\"2\" ><DATA NAME=\"OPTS\" VALUE=\"17\" "
         "/></FILTER></filterdeck>",
         "sel=2 | 0 G 'g' e1 c1 | 0 F 'c' Cleanup e1 c0 {<data name=\"opts\" value=\"17\" />}"},
        {"a group without an end tag reaches to the region's end",
         "<filterdeck selected=\"0\"><group caption=\"g\" enabled=\"1\"><filter type=\"Cleanup\" "
         "caption=\"c\" enabled=\"1\"></filter></filterdeck>",
         "sel=0 | 0 G 'g' e1 c0 | 1 F 'c' Cleanup e1 c0 " + cleanup0},
        {"a group without an end tag before a nested group",
         "<filterdeck selected=\"0\"><group caption=\"a\" enabled=\"1\"><group caption=\"b\" "
         "enabled=\"1\"></group><filter type=\"Cleanup\" caption=\"c\" enabled=\"1\"></filter>"
         "</filterdeck>",
         "sel=0 | 0 G 'b' e1 c0 | 0 F 'c' Cleanup e1 c0 " + cleanup0, 1},
        {"a filter without an end tag is skipped",
         "<filterdeck selected=\"0\"><filter type=\"Cleanup\" caption=\"c\" enabled=\"1\">"
         "<data name=\"opts\" value=\"1\" /></filterdeck>",
         "sel=0"},
        {"a self-closing filter is skipped",
         "<filterdeck selected=\"0\"><filter type=\"Cleanup\" caption=\"c\" /><filter "
         "type=\"Cleanup\" caption=\"d\" enabled=\"1\"></filter></filterdeck>",
         "sel=0 | 0 F 'd' Cleanup e1 c0 " + cleanup0},
        {"a filter without a type is skipped",
         "<filterdeck selected=\"1\"><filter type=\"\" caption=\"c\"></filter><filter "
         "caption=\"d\"></filter></filterdeck>",
         "sel=0"},
        {"an unknown type keeps its entry",
         "<filterdeck selected=\"1\"><filter type=\"Sieve\" caption=\"s\" enabled=\"1\" "
         "collapsed=\"1\"><data name=\"opts\" value=\"3\" /></filter></filterdeck>",
         "sel=1 | 0 F 's'  e1 c1 {}"},
        {"a missing enabled is off",
         "<filterdeck selected=\"9\"><filter type=\"Cleanup\" caption=\"c\"></filter>"
         "</filterdeck>",
         "sel=0 | 0 F 'c' Cleanup e0 c0 " + cleanup0},
        {"the selection is rounded",
         "<filterdeck selected=\"1.6\"><group></group><group caption=\"&amp;\"></group>"
         "</filterdeck>",
         "sel=2 | 0 G '' e0 c0 | 0 G '&' e0 c0"},
        {"data lines: the last of a name counts, unknown names and ranges are ignored",
         "<filterdeck selected=\"0\"><filter type=\"Find (and Replace)\" caption=\"f\"><data "
         "name=\"find\" value=\"a\"/><data name=\"find\" value=\"&gt;b\" /><data name=\"pos\" "
         "value=\"7\" /><data name=\"action\" value=\"2\" /><x name=\"case\" value=\"1\" /><data "
         "name=\"bogus\" value=\"1\" /></filter><filter type=\"OneWildcard*\" caption=\"w\"><data "
         "name=\"action\" value=\"9\" /></filter><filter type=\"OneWildcard*\" "
         "caption=\"v\"></filter></filterdeck>",
         "sel=0 | 0 F 'f' Find (and Replace) e0 c0 {<data name=\"pos\" value=\"0\" />\r\n<data "
         "name=\"find\" value=\"&gt;b\" />\r\n<data name=\"case\" value=\"0\" />\r\n<data "
         "name=\"action\" value=\"2\" />\r\n<data name=\"matchnot\" value=\"0\" />\r\n<data "
         "name=\"replace\" value=\"\" />} | 0 F 'w' OneWildcard* e0 c0 {<data name=\"action\" "
         "value=\"0\" />\r\n<data name=\"mask\" value=\"\" />} | 0 F 'v' OneWildcard* e0 c0 "
         "{<data name=\"action\" value=\"0\" />\r\n<data name=\"mask\" value=\"\" />}"},
    };
    for (const Case& c : cases) {
        PadRig rig;
        // The pad starts with a selected entry, so each case also shows whether the old content
        // was cleared. Only the text without a tag may leave it in place.
        rig.pad.list().SilentAdd("before", nullptr, 0, 0);
        rig.pad.list().setEntryIndex(1);
        ReadFilterDeck(c.text, rig.pad);
        EXPECT_EQ(describe(rig.pad), c.expected) << c.what;
        // A wrong count ends the whole test, so the later cases do not run; the case's name in the
        // output tells where it stopped.
        ASSERT_EQ(static_cast<int>(rig.host.messages.size()), c.messages) << c.what;
        for (const MsgBox& m : rig.host.messages) {
            EXPECT_EQ(m.text, "Error: No closing Tag found.");
            EXPECT_EQ(m.title, "List_WriteParseData");
            EXPECT_EQ(m.icon, MsgIcon::Critical);
        }
    }
}

TEST(PadFile, LayoutIsNotSignificant) {
    std::string text = fixture("filterdeck_example.fdk");
    std::string oneLine;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\t') oneLine += c;
    PadRig a, b;
    ReadFilterDeck(text, a.pad);
    ReadFilterDeck(oneLine, b.pad);
    EXPECT_EQ(describe(b.pad), describe(a.pad));
}

TEST(PadFile, UnknownTypesAreWrittenWithoutATypeAndDroppedOnTheNextRead) {
    PadRig a, b;
    // The entry is kept on reading, but its filter reports an empty type name, so the word "Sieve"
    // and any data lines are gone by the time the pad is written.
    ReadFilterDeck(
        "<filterdeck selected=\"0\"><filter type=\"Sieve\" caption=\"s\" enabled=\"1\">"
        "</filter></filterdeck>",
        a.pad);
    const std::string text = WriteFilterDeck(a.pad.list());
    // With no data to write, the end tag follows directly on the line after the start tag.
    EXPECT_NE(text.find("<filter type=\"\" caption=\"s\" enabled=\"1\" collapsed=\"0\" >\r\n"
                        "\t</filter>"),
              std::string::npos);
    // The empty type now meets the rule that a filter without a type is skipped, so one save and
    // one load remove the entry.
    ReadFilterDeck(text, b.pad);
    EXPECT_EQ(b.pad.list().EntryCount(), 0);
}

TEST(PadFile, AFilterThatCannotBeMadeAddsNoEntry) {
    PadRig rig;
    // makeFilter is the replaceable step that builds a filter. It has to be swapped before the
    // read, and here it fails for both filters of the example.
    rig.pad.makeFilter = [](const std::string&) -> std::unique_ptr<FilterGen> {
        throw std::runtime_error("no room");
    };
    ReadFilterDeck(fixture("filterdeck_example.fdk"), rig.pad);
    // The group needs no filter and stays. The document selects entry 3, which no longer exists
    // among one entry, so the selection falls to 0.
    EXPECT_EQ(describe(rig.pad), "sel=0 | 0 G 'Group 1' e1 c0");
    // One message for each of the two filters: the first failure does not stop the reader from
    // trying the next.
    ASSERT_EQ(rig.host.messages.size(), 2u);
    EXPECT_EQ(rig.host.messages[0].text,
              "Error occured. Failed to add a Filter to the FilterDeck. Please send a Screenshot "
              "to the developer. Thanks.\r\n#0 no room");
    // The counter does not move for a filter whose creation threw.
    EXPECT_EQ(rig.pad.filterCounter(), 0);
}

// Before, a pad that could not be written was lost without a word.
TEST(PadFile, ASaveThatCannotWriteSaysWhereAndWhy) {
    test::TempDir dir;
    struct Case {
        std::string path;
        std::string reason;
    };
    // A folder occupying the very path the pad would be saved to.
    std::filesystem::create_directory(dir / "taken");
    // The first path lies in a folder that is not created, the second is the folder itself. Both
    // reasons are the system's own texts for ENOENT and EISDIR.
    const Case cases[] = {
        {dir / "missing/default.fdk", "No such file or directory"},
        {dir / "taken", "Is a directory"},
    };
    for (const Case& c : cases) {
        PadRig rig(c.path);
        buildExample(rig.pad);
        const std::string expected =
            "The FilterDeck could not be saved to " + c.path + ": " + c.reason;
        EXPECT_EQ(rig.pad.Save(), expected);
        rig.pad.Load();
        // Unload passes on the same message as Save, so a caller closing the pad must look at its
        // result too.
        EXPECT_EQ(rig.pad.Unload(), expected);
    }
}

}  // namespace
}  // namespace tv
