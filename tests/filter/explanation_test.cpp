// Tests of what the filter pad tells of its last Apply: every filter type's
// removals and changes with the filter's own caption and the texts before and
// after, rows followed through several filters, Reset and a changed list
// dropping it, nothing recorded when switched off, and the line format.
#include "filter/explanation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "filter/filterpad.h"
#include "filter/pad_support.h"

namespace tv {
namespace {

using test::PadRig;
using Rows = std::vector<std::string>;
using Explained = std::vector<ExplainedRow>;

// Runs filter pads over small lists and compares what each Apply recorded with a hand-written list
// of row records. The helpers build those records and settings, and rows are compared as rendered
// lines, so a mismatch prints readable text. A pad is driven in a fixed order: add a filter, give
// it settings and rows, call DoApply, then read the rows that are left and the record. The later
// tests cover how long a record stays valid, what switching it off leaves, and the line format
// itself.
ExplainedRow removed(std::size_t row, const char* caption, const char* text) {
    return {row, caption, true, text, ""};
}
ExplainedRow changed(std::size_t row, const char* caption, const char* before, const char* after) {
    return {row, caption, false, before, after};
}

// Order and number of records count in a comparison, not just their content. Since both sides go
// through ExplanationLine, a mistake in that function could hide here; the last test therefore
// checks it against literal strings.
std::string show(const Explained& rows) {
    std::string out;
    for (const ExplainedRow& r : rows) out += ExplanationLine(r) + "\n";
    return out;
}

// Switches on a single rule and leaves the others at the CleanupSettings defaults, so a record can
// be put down to that rule.
CleanupSettings rule(int r) {
    CleanupSettings s;
    s.set(r, true);
    return s;
}

// The two trailing flags are match case and match NOT; both stay off, so the search ignores case
// and is not negated.
FindReplaceSettings find(const char* text, FindAction action, const char* replace = "") {
    return {text, replace, FindPosition::Anywhere, action, false, false};
}

TEST(FilterExplanation, EveryFilterTypeExplainsItsRemovalsAndChanges) {
    struct Case {
        const char* type;
        std::function<void(FilterGen&)> set;
        Rows rows;
        Rows left;
        Explained why;
    };
    // Row numbers start at 1 and count in the list before the Apply, so the Apache case reports
    // rows 1 and 3 although row 1 is gone by then. A row that a filter empties is recorded as
    // removed with its old text, not as changed to nothing: "#x" under the hash rule. Of doubles
    // the last one stays, compared without regard to case: "a.jpg" goes and "A.JPG" is kept.
    const Case cases[] = {
        {"File Type",
         [](FilterGen& f) { f.setCategoryChecked(4, true); },  // image
         {"a.jpg", "b.txt", "c.png"},
         {"a.jpg", "c.png"},
         {removed(2, "it", "b.txt")}},
        {"Pre- and Suf-fix",
         [](FilterGen& f) {
             f.setPreSuffix({".zip", "", false, false});
         },
         {"a.zip", "b.jpg"},
         {"a.zip"},
         {removed(2, "it", "b.jpg")}},
        {"Pre- and Suf-fix",
         [](FilterGen& f) {
             // With cut on, one filter gives both kinds of record: "img/a.jpg" passes and loses
             // its prefix, while "b.jpg" lacks the prefix and is removed.
             f.setPreSuffix({"", "img/", true, false});
         },
         {"img/a.jpg", "b.jpg"},
         {"a.jpg"},
         {changed(1, "it", "img/a.jpg", "a.jpg"), removed(2, "it", "b.jpg")}},
        {"Find (and Replace)",
         [](FilterGen& f) { f.setFindReplace(find("thumb/", FindAction::Replace, "full/")); },
         {"x/thumb/a.jpg", "b.jpg"},
         {"x/full/a.jpg", "b.jpg"},
         {changed(1, "it", "x/thumb/a.jpg", "x/full/a.jpg")}},
        {"Find (and Replace)",
         [](FilterGen& f) { f.setFindReplace(find("keep", FindAction::Match)); },
         {"a", "keep"},
         {"keep"},
         {removed(1, "it", "a")}},
        {"Find (and Replace)",
         [](FilterGen& f) { f.setFindReplace(find("?sid=1", FindAction::Cut)); },
         {"p.php?sid=1", "q.php"},
         {"p.php", "q.php"},
         {changed(1, "it", "p.php?sid=1", "p.php")}},
        {"OneWildcard*",
         [](FilterGen& f) {
             // The "?" is a plain character and only "*" is a wildcard. The mask cuts from "?" to
             // the end, and "b.html", which has no "?", is removed rather than left alone.
             f.setOneWildcard({kWildcardCutOut, "?*"});
         },
         {"a.php?x=1", "b.html"},
         {"a.php"},
         {changed(1, "it", "a.php?x=1", "a.php"), removed(2, "it", "b.html")}},
        {"OneWildcard*",
         [](FilterGen& f) {
             // Keeps just the part the mask covers, from "http" through ".jpg", and drops "go?u="
             // before it.
             f.setOneWildcard({kWildcardCutAround, "http*.jpg"});
         },
         {"go?u=http://h/a.jpg"},
         {"http://h/a.jpg"},
         {changed(1, "it", "go?u=http://h/a.jpg", "http://h/a.jpg")}},
        {"OneWildcard*",
         [](FilterGen& f) {
             // A taken link stays whole, so "/pics/a" leaves no record; only the row that fails
             // the mask does.
             f.setOneWildcard({kWildcardTake, "/pics/*"});
         },
         {"/pics/a", "/ads/b"},
         {"/pics/a"},
         {removed(2, "it", "/ads/b")}},
        {"OneWildcard*",
         [](FilterGen& f) {
             f.setOneWildcard({kWildcardDelete, "ads/*.gif"});
         },
         {"ads/b.gif", "a.gif"},
         {"a.gif"},
         {removed(1, "it", "ads/b.gif")}},
        {"Cleanup",
         [](FilterGen& f) { f.setCleanup(rule(kCleanupCutHash)); },
         {"a.html#top", "#x", "b"},
         {"a.html", "b"},
         {changed(1, "it", "a.html#top", "a.html"), removed(2, "it", "#x")}},
        {"Cleanup",
         [](FilterGen& f) { f.setCleanup(rule(kCleanupDotEnding)); },
         {"dir/.", ".", "c"},
         {"dir/", "c"},
         {changed(1, "it", "dir/.", "dir/"), removed(2, "it", ".")}},
        {"Cleanup",
         [](FilterGen& f) { f.setCleanup(rule(kCleanupNoApache)); },
         {"pub/?N=D", "pub/a.zip", "/icons/back.gif"},
         {"pub/a.zip"},
         {removed(1, "it", "pub/?N=D"), removed(3, "it", "/icons/back.gif")}},
        {"Cleanup",
         [](FilterGen& f) { f.setCleanup(rule(kCleanupBinarize)); },
         {"a.html", "b.zip"},
         {"b.zip"},
         {removed(1, "it", "a.html")}},
        {"Cleanup",
         [](FilterGen& f) { f.setCleanup(rule(kCleanupRemoveDoubles)); },
         {"a.jpg", "b.jpg", "A.JPG"},
         {"b.jpg", "A.JPG"},
         {removed(1, "it", "a.jpg")}},
    };
    for (const Case& c : cases) {
        PadRig rig;
        const int f = rig.pad.AddFilter(c.type);
        rig.pad.list().setCaption(f, "it");
        c.set(rig.filter(f));
        rig.rows(c.rows);
        rig.pad.DoApply();
        // Types repeat in the table, so the first input row is added to tell the cases apart in a
        // failure message.
        const std::string name = std::string(c.type) + " over " + c.rows.front();
        EXPECT_EQ(rig.rows(), c.left) << name;
        EXPECT_EQ(show(rig.pad.explainedRows()), show(c.why)) << name;
        EXPECT_FALSE(rig.pad.explanation().empty()) << name;
    }
}

// Rows removed and changed by one filter, changed again and removed by
// later ones, in groups: each filter names itself, the rows count in the list
// as the Apply found it, and a change's after text is what the row became at
// that filter, not at the end.
TEST(FilterExplanation, FollowsRowsThroughFiltersInGroups) {
    PadRig rig;
    GlistModel& l = rig.pad.list();
    rig.pad.AddGroup();
    l.setCaption(1, "tidy up");
    int f = rig.pad.AddFilter("Cleanup");  // entry 2, in the group
    // The move makes the filter entry 2, below its group at entry 1, which is why the lines after
    // it use the fixed index 2 instead of f.
    l.MoveBlock(f, 1, DropZone::Into);
    l.setCaption(2, "no fragments");
    // Two rules share one filter here. A record carries the filter's caption and not the rule, so
    // the Apache removal of row 1 also appears under "no fragments".
    CleanupSettings tidy = rule(kCleanupCutHash);
    tidy.set(kCleanupNoApache, true);
    rig.filter(2).setCleanup(tidy);
    // The three filters added from here on run after the group in the order they are added, which
    // the expected records depend on. "no sid" has to come before "pictures", because File Type
    // looks at the very end of a link and would otherwise remove "full/c.jpg?sid=1".
    l.setEntryIndex(0);
    f = rig.pad.AddFilter("Find (and Replace)");
    l.setCaption(f, "full size");
    rig.filter(f).setFindReplace(find("thumb/", FindAction::Replace, "full/"));
    f = rig.pad.AddFilter("Find (and Replace)");
    l.setCaption(f, "no sid");
    rig.filter(f).setFindReplace(find("?sid=1", FindAction::Cut));
    f = rig.pad.AddFilter("File Type");
    l.setCaption(f, "pictures");
    rig.filter(f).setCategoryChecked(4, true);

    rig.rows({"pub/?N=D", "thumb/a.jpg#c", "b.html", "thumb/c.jpg?sid=1", "thumb/d.php?sid=1"});
    rig.pad.DoApply();
    EXPECT_EQ(rig.rows(), (Rows{"full/a.jpg", "full/c.jpg"}));
    // Records are ordered by filter first and by row within a filter, so row 5 under "full size"
    // comes before row 4 under "no sid". Row 5 is changed twice and then removed, and its removal
    // shows "full/d.php", the text that reached the last filter.
    EXPECT_EQ(show(rig.pad.explainedRows()),
              show({removed(1, "no fragments", "pub/?N=D"),
                    changed(2, "no fragments", "thumb/a.jpg#c", "thumb/a.jpg"),
                    changed(2, "full size", "thumb/a.jpg", "full/a.jpg"),
                    changed(4, "full size", "thumb/c.jpg?sid=1", "full/c.jpg?sid=1"),
                    changed(5, "full size", "thumb/d.php?sid=1", "full/d.php?sid=1"),
                    changed(4, "no sid", "full/c.jpg?sid=1", "full/c.jpg"),
                    changed(5, "no sid", "full/d.php?sid=1", "full/d.php"),
                    removed(3, "pictures", "b.html"), removed(5, "pictures", "full/d.php")}));
    // These count records, not rows: rows 1, 3 and 5 are removed, while rows 2, 4 and 5 are
    // changed twice each, which makes 6.
    EXPECT_EQ(rig.pad.explanation().removedCount(), 3u);
    EXPECT_EQ(rig.pad.explanation().changedCount(), 6u);
}

TEST(FilterExplanation, ResetAChangedListOrANewApplyDropsIt) {
    struct Case {
        const char* name;
        std::function<void(PadRig&)> after;
    };
    const Case cases[] = {
        {"Reset", [](PadRig& r) { r.pad.TvCommands_FC(kPadReset); }},
        {"a row deleted", [](PadRig& r) { r.env.list.remove(0); }},
        {"a row added", [](PadRig& r) { r.env.list.append("new"); }},
        {"an Apply that does nothing",
         [](PadRig& r) {
             // The text is in neither row, so this second run has nothing to record, and the first
             // run's record must not linger.
             r.filter(1).setFindReplace(find("nowhere", FindAction::Cut));
             r.pad.DoApply();
         }},
    };
    for (const Case& c : cases) {
        PadRig rig;
        rig.rows({"a#x", "b"});
        rig.pad.SetResetList();
        rig.filter(rig.pad.AddFilter("Find (and Replace)"))
            .setFindReplace(find("#x", FindAction::Cut));
        rig.pad.DoApply();
        // Makes sure there is a record to lose; without it the checks for emptiness below would
        // pass even if nothing had been recorded.
        ASSERT_EQ(rig.pad.explainedRows().size(), 1u) << c.name;
        c.after(rig);
        // The list is edited behind the pad's back in two of the cases, so explainedRows has to
        // notice by itself that the record no longer fits the list.
        EXPECT_EQ(show(rig.pad.explainedRows()), "") << c.name;
        // Whatever is left of the record tells nothing and the pad's
        // "Why?" is off.
        const bool dropped =
            rig.pad.explanation().empty() || !rig.pad.explanation().current(rig.env.list);
        EXPECT_TRUE(dropped) << c.name;
    }
    // Reset drops it altogether.
    PadRig rig;
    rig.rows({"a#x"});
    rig.pad.SetResetList();
    rig.filter(rig.pad.AddFilter("Cleanup")).setCleanup(rule(kCleanupCutHash));
    rig.pad.DoApply();
    EXPECT_FALSE(rig.pad.explanation().empty());
    // Calls Reset directly and asks for more than the loop does: the record itself must be empty,
    // not merely out of step with the list.
    rig.pad.Reset();
    EXPECT_TRUE(rig.pad.explanation().empty());
    EXPECT_EQ(rig.pad.explanation().removedCount() + rig.pad.explanation().changedCount(), 0u);
}

TEST(FilterExplanation, SwitchedOffNothingIsRecordedAndTheFiltersWorkAlike) {
    for (bool on : {true, false}) {
        PadRig rig;
        rig.pad.setExplaining(on);
        rig.filter(rig.pad.AddFilter("Cleanup")).setCleanup(rule(kCleanupCutHash));
        rig.rows({"a#x", "#y", "b"});
        rig.pad.DoApply();
        EXPECT_EQ(rig.rows(), (Rows{"a", "b"}));
        EXPECT_EQ(rig.pad.explanation().empty(), !on);
        // "a#x" is changed and "#y" is removed, which makes two records; "b" passes untouched and
        // gets none.
        EXPECT_EQ(rig.pad.explainedRows().size(), on ? 2u : 0u);
    }
}

TEST(FilterExplanation, LinesAreTabSeparatedWithControlsEscaped) {
    EXPECT_EQ(ExplanationLine(removed(3, "no banners", "ads/a.gif")),
              "removed\t3\tno banners\tads/a.gif");
    // The tab in the caption is escaped so that it cannot split a field, and the backslash is
    // doubled so that an escape differs from the same characters in the text. An empty after text
    // still gets its tab: a change has five fields, a removal four.
    EXPECT_EQ(ExplanationLine(changed(12, "a\tb", "x\\y\r\nz", "")),
              "changed\t12\ta\\tb\tx\\\\y\\r\\nz\t");
}

}  // namespace
}  // namespace tv
