// Tests of the filter pad's document and its application: counters and
// captions, where new filters go, deleting with the question, applying the
// active filters in order with the State, status and Stop, Reset, "Remove
// Double Entries" in one pass against the row-by-row search, and the default
// file across closing and opening.
#include "filter/filterpad.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/strutil.h"
#include "filter/pad_support.h"
#include "support/tempdir.h"

namespace tv {
namespace {

using test::describe;
using test::PadRig;
using Rows = std::vector<std::string>;

// With Match and the last flag off, the filter keeps the rows that contain the text. A test that
// wants those rows removed instead calls setFindReplace itself with that flag on.
void setFind(FilterGen& f, const char* find, FindAction action, const char* replace = "") {
    f.setFindReplace({find, replace, FindPosition::Anywhere, action, false, false});
}

CleanupSettings rules(std::initializer_list<int> on) {
    CleanupSettings s;
    for (int r : on) s.set(r, true);
    return s;
}

// The counters live in the pad and not in its list, so emptying the list does not restart them.
// One group and two filters are added before closing, so the next ones are Group 2 and Filter3. A
// group shows its number in the caption; a filter is captioned with its type and carries the
// number in its name.
TEST(FilterPad, CountersNameGroupsAndFiltersAcrossClosing) {
    PadRig rig;
    FilterPad& pad = rig.pad;
    pad.Load();
    EXPECT_EQ(pad.list().caption(pad.AddGroup()), "Group 1");
    int f = pad.AddFilter("Cleanup");
    EXPECT_EQ(pad.list().caption(f), "Cleanup");
    EXPECT_EQ(rig.filter(f).name(), "Filter1");
    EXPECT_EQ(rig.filter(f).Filter(), "Cleanup");
    EXPECT_EQ(rig.filter(pad.AddFilter("OneWildcard*")).name(), "Filter2");
    EXPECT_EQ(pad.Unload(), "");
    EXPECT_FALSE(pad.FilterDeckLoaded());
    EXPECT_EQ(pad.list().EntryCount(), 0);
    pad.Load();
    EXPECT_EQ(pad.list().caption(pad.AddGroup()), "Group 2");
    EXPECT_EQ(rig.filter(pad.AddFilter("File Type")).name(), "Filter3");
}

TEST(FilterPad, NewFilterGoesIntoTheSelectedFiltersGroupAndOpensIt) {
    PadRig rig;
    GlistModel& l = rig.pad.list();
    rig.pad.AddGroup();
    rig.pad.AddGroup();
    int inner = rig.pad.AddFilter("Cleanup");
    // After both moves the rows are Group 1 at level 0, Group 2 at level 1 and the filter at level
    // 2, which is why the selection below is row 3 and the new filter is expected in row 4.
    l.MoveBlock(2, 1, DropZone::Into);      // Group 2 into Group 1
    l.MoveBlock(inner, 2, DropZone::Into);  // the filter into Group 2
    l.setEntryIndex(3);
    // Both levels are collapsed because opening just the direct parent would still leave the new
    // filter hidden inside Group 1.
    l.setCollapsed(1, true);
    l.setCollapsed(2, true);
    int added = rig.pad.AddFilter("File Type");
    EXPECT_EQ(added, 4);
    EXPECT_EQ(l.level(4), 2);
    EXPECT_FALSE(l.collapsed(1));
    EXPECT_FALSE(l.collapsed(2));
    EXPECT_EQ(l.EntryIndex(), 4);
}

TEST(FilterPad, DeleteAsksThenRemovesTheEntryWithItsChildren) {
    PadRig rig;
    GlistModel& l = rig.pad.list();
    rig.pad.AddGroup();
    for (const char* t : {"Cleanup", "File Type", "Cleanup"}) {
        int f = rig.pad.AddFilter(t);
        l.MoveBlock(f, 1, DropZone::Into);
    }
    l.setEntryIndex(1);
    rig.pad.AddGroup();  // after Group 1 and its filters
    l.setEntryIndex(1);
    // The answers are used up in order, one per question: Cancel must leave the five entries
    // alone, then Ok removes Group 1 with its three filters.
    rig.host.answers = {MsgResult::Cancel, MsgResult::Ok};
    EXPECT_FALSE(rig.pad.DeleteSelected());
    EXPECT_EQ(l.EntryCount(), 5);
    EXPECT_TRUE(rig.pad.DeleteSelected());
    // Group 2 has moved up to row 1 and the selection is on it, so the next DeleteSelected needs
    // no new selection.
    EXPECT_EQ(describe(rig.pad), "sel=1 | 0 G 'Group 2' e1 c0");
    ASSERT_EQ(rig.host.messages.size(), 2u);
    const MsgBox& q = rig.host.messages[0];
    EXPECT_EQ(q.text, "Delete 'Group 1' with its 3 Subitem(s) ? This can not be undone.");
    EXPECT_EQ(q.title, "FilterDeck");
    EXPECT_EQ(q.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(q.icon, MsgIcon::Question);
    EXPECT_TRUE(rig.pad.DeleteSelected());
    EXPECT_EQ(rig.host.lastText(), "Delete 'Group 2' ? This can not be undone.");
    EXPECT_FALSE(rig.pad.DeleteSelected());  // nothing left, nothing asked
    EXPECT_EQ(rig.host.messages.size(), 3u);
}

TEST(FilterPad, FiltersRunInPadOrder) {
    struct Case {
        bool replaceFirst;
        Rows expected;
    };
    // Replacing first turns the row into img/full/a.jpg, whose prefix is then cut to leave a.jpg.
    // In the other order img/thumb/a.jpg lacks the prefix and is removed, so the replace filter
    // has nothing left to work on.
    const Case cases[] = {{true, {"a.jpg"}}, {false, {}}};
    for (const Case& c : cases) {
        PadRig rig;
        rig.rows({"img/thumb/a.jpg"});
        auto addReplace = [&] {
            setFind(rig.filter(rig.pad.AddFilter("Find (and Replace)")), "thumb/",
                    FindAction::Replace, "full/");
        };
        auto addPrefix = [&] {
            rig.filter(rig.pad.AddFilter("Pre- and Suf-fix"))
                .setPreSuffix({"", "img/full/", true, false});
        };
        if (c.replaceFirst) {
            addReplace();
            addPrefix();
        } else {
            addPrefix();
            addReplace();
        }
        rig.pad.DoApply();
        EXPECT_EQ(rig.rows(), c.expected);
    }
}

TEST(FilterPad, FiltersInADisabledGroupDoNotRun) {
    PadRig rig;
    GlistModel& l = rig.pad.list();
    rig.pad.AddGroup();
    int f = rig.pad.AddFilter("File Type");  // nothing checked: removes every link
    // The filter itself stays enabled; it is the group above it that is switched off below. Were
    // the filter run in spite of that, both rows would be gone.
    l.MoveBlock(f, 1, DropZone::Into);
    l.setEntryEnabled(1, false);
    rig.rows({"a", "b"});
    rig.pad.DoApply();
    EXPECT_EQ(rig.rows(), (Rows{"a", "b"}));
    // With no active filter the progress display is not touched at all, unlike a run over an empty
    // list, which still announces its steps.
    EXPECT_EQ(rig.progress.calls, Rows{});
    // Running again with the group on shows that the rows survived because of the group and not
    // because the filter does nothing.
    l.setEntryEnabled(1, true);
    rig.pad.DoApply();
    EXPECT_EQ(rig.rows(), Rows{});
}

TEST(FilterPad, ApplyRunsInState8WithTheListAndEditorsDisabled) {
    PadRig rig;
    int cleanup = rig.pad.AddFilter("Cleanup");
    rig.filter(cleanup).setCleanup(rules({kCleanupCutHash}));
    int find = rig.pad.AddFilter("Find (and Replace)");
    rig.pad.list().Rename(find, "no thumbs");
    setFind(rig.filter(find), "thumb", FindAction::Match, "");
    // This replaces the settings made by setFind just above. The last flag reverses Match, so
    // thumb/b is removed while a and c, which lack the text, stay.
    rig.filter(find).setFindReplace(
        {"thumb", "", FindPosition::Anywhere, FindAction::Match, false, true});
    rig.rows({"a#x", "thumb/b", "c"});
    std::vector<std::string> seen;
    // The pad yields to the event loop while it works, so each sample shows the state that the
    // window would see at that moment.
    rig.host.onYield = [&] {
        seen.push_back(std::to_string(rig.env.state) + (rig.env.visible ? " shown" : " hidden") +
                       (rig.pad.list().Enabled() ? " enabled" : " disabled") +
                       (rig.filter(find).Enabled() ? " editor" : " no editor"));
    };
    rig.pad.DoApply();
    EXPECT_EQ(rig.rows(), (Rows{"a", "c"}));
    // The last pass of the event loop redraws the editors, enabled again,
    // before the list is shown; all those before it came while filters ran.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), "8 hidden enabled editor");
    seen.pop_back();
    for (const std::string& s : seen) EXPECT_EQ(s, "8 hidden disabled no editor");
    EXPECT_EQ(rig.env.state, kStateIdle);
    EXPECT_TRUE(rig.env.visible);
    EXPECT_EQ(rig.env.hides, 1);  // shown once at the end
    EXPECT_TRUE(rig.pad.list().Enabled());
    EXPECT_TRUE(rig.filter(find).Enabled());
    // The busy state must be released as often as it was taken; the maximum depth proves that it
    // was taken at all.
    EXPECT_EQ(rig.host.busyDepth, 0);
    EXPECT_GE(rig.host.maxBusyDepth, 1);
    // Steps are numbered from 0, one per active filter. The opening text of a renamed filter shows
    // its caption with the type in parentheses, and the closing text shows the type alone. The
    // first filter's caption equals its type, so it appears once.
    EXPECT_EQ(rig.progress.calls,
              (Rows{"steps 2", "mode 1", "step 0", "both Cleanup... 0", "both Cleanup done. 100",
                    "step 1", "both no thumbs (Find (and Replace))... 0",
                    "both Find (and Replace) done. 100"}));
}

TEST(FilterPad, AnEmptyListGetsStepsButNoStatusText) {
    PadRig rig;
    rig.pad.AddFilter("Cleanup");
    rig.pad.DoApply();
    EXPECT_EQ(rig.progress.calls, (Rows{"steps 1", "mode 1", "step 0"}));
}

TEST(FilterPad, PercentFollowsTheRowsWithoutOneCallPerRow) {
    PadRig rig;
    rig.pad.AddFilter("Cleanup");
    Rows rows(1000, "x");
    rig.rows(rows);
    std::vector<int> percents;
    rig.host.onYield = [&] { percents.push_back(rig.progress.percent); };
    rig.pad.DoApply();
    // Before row k + 1 the bar shows 100 / N * (k + 1), rounded.
    ASSERT_GE(percents.size(), 1000u);
    // With 1000 rows each row is worth 0.1: the first gives 0.1 and shows 0, the fifth gives 0.5
    // and shows 0, the sixth gives 0.6 and shows 1.
    EXPECT_EQ(percents[0], 0);
    EXPECT_EQ(percents[4], 0);  // 0.5 rounds to even
    EXPECT_EQ(percents[5], 1);
    EXPECT_EQ(percents[999], 100);
    // The bar climbs from 0 to 100, so one call for each new value makes 100 calls, although 1000
    // rows were tested.
    EXPECT_EQ(rig.progress.percentCalls, 100);
}

TEST(FilterPad, PercentIsRightBeforeEveryRowForAnyLength) {
    // The lengths lie on both sides of 100: with 3 rows the bar jumps 33, 67, 100, while with 2000
    // rows many neighbours share a value. At 200 rows each odd row count lands on a half: 0.5
    // shows 0, 1.5 shows 2 and 2.5 shows 2.
    for (std::size_t n : {1u, 2u, 3u, 7u, 200u, 333u, 999u, 1001u, 2000u}) {
        PadRig rig;
        rig.pad.AddFilter("Cleanup");
        rig.rows(Rows(n, "x"));
        std::vector<int> percents;
        rig.host.onYield = [&] { percents.push_back(rig.progress.percent); };
        rig.pad.DoApply();
        // The pad also yields outside the row loop, so there may be more samples than rows; the
        // first n belong to the rows.
        ASSERT_GE(percents.size(), n);
        for (std::size_t k = 0; k < n; ++k) {
            // The division comes before the multiplication on purpose. Floating-point results
            // depend on the order of operations, and a tiny difference next to a half would round
            // to another percent.
            const int want = static_cast<int>(
                roundHalfEven(100.0 / static_cast<double>(n) * static_cast<double>(k + 1)));
            ASSERT_EQ(percents[k], want) << "row " << k << " of " << n;
        }
    }
}

// The yield comes before a row is tested, so at the fourth one a, keep1 and b are done. Yes leaves
// the untested c, keep2 and d in place and skips the second filter. No lets both filters finish,
// and File Type with nothing checked then empties the list.
TEST(FilterPad, StopDuringTheFirstFilterKeepsWhatWasTested) {
    for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        PadRig rig;
        setFind(rig.filter(rig.pad.AddFilter("Find (and Replace)")), "keep", FindAction::Match);
        rig.pad.AddFilter("File Type");  // would remove every link
        rig.rows({"a", "keep1", "b", "c", "keep2", "d"});
        int yields = 0;
        rig.host.onYield = [&] {
            if (++yields != 4) return;  // before the fourth row
            rig.host.answers = {answer};
            rig.pad.TvCommands_FC(kPadStop);
        };
        rig.pad.DoApply();
        ASSERT_EQ(rig.host.messages.size(), 1u);
        const MsgBox& q = rig.host.messages[0];
        EXPECT_EQ(q.text, "Do you want to stop applying the filter(s) ?");
        EXPECT_EQ(q.buttons, MsgButtons::YesNo);
        EXPECT_EQ(q.icon, MsgIcon::Question);
        if (answer == MsgResult::Yes)
            EXPECT_EQ(rig.rows(), (Rows{"keep1", "c", "keep2", "d"}));
        else
            EXPECT_EQ(rig.rows(), Rows{});
        EXPECT_EQ(rig.env.state, kStateIdle);
    }
}

TEST(FilterPad, ResetBringsBackTheListOfTheLastGet) {
    PadRig rig;
    rig.rows({"a.zip", "b.jpg", "c.html"});
    rig.pad.SetResetList();
    EXPECT_EQ(rig.env.state, kStateReady);
    int f = rig.pad.AddFilter("Find (and Replace)");
    // Cut changes a.zip to a, and the second run then keeps b.jpg alone. Reset therefore has to
    // undo a changed text as well as removed rows, across two runs.
    setFind(rig.filter(f), ".zip", FindAction::Cut);
    rig.pad.DoApply();
    setFind(rig.filter(f), "b", FindAction::Match);
    rig.pad.DoApply();
    EXPECT_EQ(rig.rows(), (Rows{"b.jpg"}));
    // Forgetting the earlier states leaves just those that Reset itself goes through.
    rig.env.states.clear();
    rig.pad.TvCommands_FC(kPadReset);
    EXPECT_EQ(rig.rows(), (Rows{"a.zip", "b.jpg", "c.html"}));
    EXPECT_EQ(rig.env.states, (std::vector<int>{kStateBusy, kStateIdle}));
}

TEST(FilterPad, RemoveDoubleEntriesKeepsTheLastOfEqualRows) {
    struct Case {
        std::initializer_list<int> rules;
        Rows rows, expected;
    };
    // Comparison ignores case. Normally a row goes when an equal one follows, so the last stays.
    // With x#1 and x#2 it is the first that stays: when x#1 becomes x, the next row still reads
    // x#2 and does not match; when that becomes x in turn, it meets the changed first row and is
    // removed.
    const Case cases[] = {
        {{kCleanupRemoveDoubles}, {"a.zip", "b.zip", "A.ZIP"}, {"b.zip", "A.ZIP"}},
        {{kCleanupRemoveDoubles}, {"x", "X", "x"}, {"x"}},
        {{kCleanupRemoveDoubles}, {"", "", "e"}, {"", "", "e"}},  // empty texts are not compared
        // A text that an earlier rule changed is compared, and counts for
        // the rows after it.
        {{kCleanupCutHash, kCleanupRemoveDoubles}, {"x#1", "x#2"}, {"x"}},
        {{kCleanupCutHash, kCleanupRemoveDoubles}, {"a#1", "a", "b#2", "B"}, {"a", "B"}},
    };
    for (const Case& c : cases) {
        PadRig rig;
        rig.filter(rig.pad.AddFilter("Cleanup")).setCleanup(rules(c.rules));
        rig.rows(c.rows);
        rig.pad.DoApply();
        EXPECT_EQ(rig.rows(), c.expected) << c.rows.front();
    }
}

// The pass as written for one row at a time: remove row k and test the next
// one in its place, each double searched in the whole list as it stands.
void rowByRow(FilterGen& f, LinkList& list) {
    // The loop header does not advance k, because a removal moves the next row into the same
    // place; stepping on there would skip it.
    for (std::size_t k = 0; k < list.size();) {
        std::string text = list.row(k);
        // The view is made from the list as it is now, so the search sees earlier removals and
        // changes.
        int v = f.FilteringLink(k, text, ScanListView(list));
        if (v == kVerdictRemove) {
            list.remove(k);
            continue;
        }
        // The new text must be stored before moving on, since later rows are compared with it.
        if (v == kVerdictChanged) list.setRow(k, text);
        ++k;
    }
}

TEST(FilterPad, OnePassGivesWhatTheRowByRowSearchGives) {
    // The fixed seed makes each run produce the same lists, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 rng(7);
    // Few characters, with a and A both among them, and texts of at most five characters make
    // equal rows frequent, also ones that differ in case or become equal after a rule has changed
    // them.
    const std::string alphabet = "aA#./?=Nb";
    for (int round = 0; round < 300; ++round) {
        Rows rows(rng() % 30);
        for (std::string& r : rows) {
            std::size_t n = rng() % 6;
            for (std::size_t i = 0; i < n; ++i) r += alphabet[rng() % alphabet.size()];
        }
        CleanupSettings s{static_cast<unsigned>(rng() % 32) | 16u};
        PadRig rig;
        rig.settings.Scanner_TextTypes = ".b,/";
        rig.filter(rig.pad.AddFilter("Cleanup")).setCleanup(s);
        rig.rows(rows);
        rig.pad.DoApply();

        // The reference uses a separate filter with the same settings and drives it directly,
        // without the pad, so the two results share the filter's rules but not the way the list is
        // walked.
        FilterGen f(rig.settings);
        f.setFilter("Cleanup");
        f.setCleanup(s);
        LinkList expected;
        expected.assign(rows);
        rowByRow(f, expected);
        ASSERT_EQ(rig.rows(), expected.rows()) << "round " << round << " rules " << s.rules;
    }
}

// Counts what the link list tells its view.
class ListEvents : public LinkListObserver {
  public:
    // These count notifications and not rows: a single call reporting 500 rows adds one.
    int removed = 0, resets = 0;
    void rowsAppended(std::size_t, std::size_t) override {}
    void rowsRemoved(std::size_t, std::size_t) override { ++removed; }
    void rowsChanged(std::size_t, std::size_t) override {}
    void listReset() override { ++resets; }
    void selectionChanged(int) override {}
};

TEST(FilterPad, KeptRowsAreGatheredOnceNotRemovedOneByOne) {
    PadRig rig;
    setFind(rig.filter(rig.pad.AddFilter("Find (and Replace)")), "even", FindAction::Match);
    Rows rows;
    for (int i = 0; i < 1000; ++i) rows.push_back((i % 2 ? "odd" : "even") + std::to_string(i));
    rig.rows(rows);
    ListEvents events;
    // The observer is attached after the list is filled, so the filling is not counted.
    rig.env.list.setObserver(&events);
    rig.pad.DoApply();
    EXPECT_EQ(rig.rows().size(), 500u);
    EXPECT_EQ(rig.rows().back(), "even998");
    EXPECT_EQ(events.removed, 0);
    EXPECT_EQ(events.resets, 1);
    // The events object is declared after the rig and destroyed before it, so the list must let go
    // of the pointer first.
    rig.env.list.setObserver(nullptr);
}

// A list bigger than the pieces the kept rows are gathered in: every row
// comes out as the filters say across the pieces' edges, the window runs
// while the texts that went are freed, and a list cleared between two pieces
// stays cleared.
TEST(FilterPad, ABigListIsGatheredInPiecesAndFreedInSteps) {
    PadRig rig;
    rig.filter(rig.pad.AddFilter("Cleanup")).setCleanup(rules({kCleanupCutHash}));
    rig.filter(rig.pad.AddFilter("Pre- and Suf-fix")).setPreSuffix({"7", "", false, true});
    Rows rows, expected;
    // Every third text carries a fragment, which ties the two filters together: h/27#f ends in f
    // until Cleanup cuts it to h/27, and only then does the second filter remove it for its final
    // 7.
    for (int i = 0; i < 200000; ++i) {
        const std::string t = "h/" + std::to_string(i);
        rows.push_back(i % 3 == 0 ? t + "#f" : t);
        if (t.back() != '7') expected.push_back(t);
    }
    rig.rows(rows);
    int yieldsAfterDone = 0;
    rig.host.onYield = [&] {
        if (rig.progress.calls.back() == "both Pre- and Suf-fix done. 100") ++yieldsAfterDone;
    };
    rig.pad.DoApply();
    EXPECT_EQ(rig.rows(), expected);
    EXPECT_GT(yieldsAfterDone, 1);  // not only the one after the filter

    rig.rows(rows);
    int atTheEnd = 0;
    rig.host.onYield = [&] {
        // The second yield after the last row was tested falls between two
        // pieces of the first filter's gathering.
        if (rig.progress.percent == 100 && ++atTheEnd == 2) rig.env.list.clear();
    };
    rig.pad.DoApply();
    // The kept rows that the run was still holding must not be put back after the list was
    // cleared.
    EXPECT_TRUE(rig.rows().empty());
}

TEST(FilterPad, CommandsAndCreationFailures) {
    PadRig rig;
    rig.pad.TvCommands_FC(3003);
    EXPECT_EQ(rig.host.lastText(), "Internal: FC: Command not defined (frmRefineNew)");

    // Replacing the factory that AddFilter uses lets the test raise failures that are hard to
    // provoke for real. Row numbers start at 1, so a return of 0 means that nothing was added.
    rig.pad.makeFilter = [](const std::string&) -> std::unique_ptr<FilterGen> {
        throw std::bad_alloc();
    };
    EXPECT_EQ(rig.pad.AddFilter("Cleanup"), 0);
    EXPECT_EQ(rig.host.lastText(),
              "Your system is on low Resources for tarvik. If your system has Physical Memory "
              "free a lot, your system needs to reboot. Tarvik will continue to work, but the "
              "Filterdeck won't be complete. It's a pitty with windows.");
    rig.pad.makeFilter = [](const std::string&) -> std::unique_ptr<FilterGen> {
        throw std::system_error(std::make_error_code(std::errc::too_many_files_open), "open");
    };
    EXPECT_EQ(rig.pad.AddFilter("Cleanup"), 0);
    EXPECT_EQ(rig.host.lastText(),
              "Error occured. Failed to add a Filter to the FilterDeck. Please send a Screenshot "
              "to the developer. Thanks.\r\n#24 open: Too many open files");
    EXPECT_EQ(rig.host.messages.back().icon, MsgIcon::Critical);
    EXPECT_EQ(rig.pad.list().EntryCount(), 0);
    // A failed add must not use up a number, otherwise the next filter would skip one.
    EXPECT_EQ(rig.pad.filterCounter(), 0);
}

TEST(FilterPad, ClosingAndOpeningRestoresThePadFromTheDefaultFile) {
    test::TempDir dir;
    PadRig rig(dir / "default.fdk");
    FilterPad& pad = rig.pad;
    pad.Load();
    pad.AddGroup();
    int f = pad.AddFilter("OneWildcard*");
    rig.filter(f).setOneWildcard({kWildcardDelete, "ad*.gif"});
    pad.list().MoveBlock(f, 1, DropZone::Into);
    int g = pad.AddFilter("File Type");
    rig.filter(g).setCategoryChecked(0, true);
    pad.list().setEntryIndex(2);
    const std::string before = describe(pad);
    // Save is not called here: closing the pad is what writes the default file that the next Load
    // reads.
    EXPECT_EQ(pad.Unload(), "");
    EXPECT_EQ(describe(pad), "sel=0");
    pad.Load();
    EXPECT_EQ(describe(pad), before);

    // A pad that is not loaded loads (and reads the file) when told to apply.
    EXPECT_EQ(pad.Unload(), "");
    // b.zip passes the checked category, while c.gif does not fit ad*.gif and so can only have
    // been removed by File Type. That shows the category came back from the file too.
    rig.rows({"ads/a.gif", "b.zip", "c.gif"});
    pad.TvCommands_FC(kPadApply);
    EXPECT_TRUE(pad.FilterDeckLoaded());
    EXPECT_EQ(rig.rows(), (Rows{"b.zip"}));
}

TEST(FilterPad, TheDocumentStaysWhileFiltersRun) {
    test::TempDir dir;
    PadRig rig(dir / "default.fdk");
    FilterPad& pad = rig.pad;
    pad.Load();
    pad.AddGroup();
    setFind(rig.filter(pad.AddFilter("Find (and Replace)")), "a", FindAction::Cut);
    EXPECT_EQ(pad.Save(), "");
    rig.rows({"a1", "a2", "a3"});
    // Reset needs a stored list, or the call made during the run would have nothing to bring back
    // and would prove little.
    pad.SetResetList();
    pad.list().setEntryIndex(2);
    const std::string before = describe(pad);
    bool tried = false;
    rig.host.onYield = [&] {
        if (tried) return;
        // Set before the calls below, so that a yield from inside one of them could not start the
        // whole block again.
        tried = true;
        EXPECT_TRUE(pad.applying());
        // Should the delete question be asked after all, Ok would let the deletion through and the
        // comparison at the end would notice.
        rig.host.answers = {MsgResult::Ok};
        EXPECT_FALSE(pad.DeleteSelected());
        EXPECT_EQ(pad.AddGroup(), 0);
        EXPECT_EQ(pad.AddFilter("Cleanup"), 0);
        pad.Read();
        // Read and Reset return nothing, so their refusal shows after the run: the document is
        // unchanged, and the rows read 1, 2, 3 instead of a1, a2, a3.
        pad.Reset();
        // The empty text alone does not tell that the pad closed, since a refused close returns it
        // as well; FilterDeckLoaded has to be asked.
        EXPECT_EQ(pad.Unload(), "");
        EXPECT_TRUE(pad.FilterDeckLoaded());  // the close was refused
    };
    pad.DoApply();
    EXPECT_TRUE(tried);
    EXPECT_FALSE(pad.applying());
    EXPECT_EQ(describe(pad), before);
    EXPECT_EQ(rig.rows(), (Rows{"1", "2", "3"}));
    EXPECT_TRUE(rig.host.messages.empty());  // no delete question either
}

}  // namespace
}  // namespace tv
