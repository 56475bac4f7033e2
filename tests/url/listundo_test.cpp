// Tests of the list's undo history: every kind of change comes back exactly
// (rows and selection) and goes again on redo, many steps deep; the step
// bound and the byte budget; and a change made behind the history's back.
#include "url/listundo.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tv {
namespace {

using Rows = std::vector<std::string>;

struct Shot {
    Rows rows;
    std::vector<std::size_t> selection;
    int selected;
    bool operator==(const Shot&) const = default;
};

void PrintTo(const Shot& s, std::ostream* os) {
    for (const std::string& r : s.rows) *os << r << ",";
    *os << " sel";
    for (std::size_t r : s.selection) *os << " " << r;
    *os << " cur " << s.selected;
}

Shot shot(const LinkList& l) {
    return {l.rows(), l.selection(), l.selected()};
}

void fill(LinkList& list, int n) {
    for (int i = 0; i < n; ++i) list.append("http://h/" + std::to_string(i));
}

using Change = std::function<void(LinkList&)>;

// One of every change the list commands make, as they make it.
const std::vector<std::pair<const char*, Change>>& changes() {
    static const std::vector<std::pair<const char*, Change>> all = {
        {"delete one", [](LinkList& l) { List_RemoveEntry(l, 3); }},
        {"delete several",
         [](LinkList& l) {
             l.setSelection({7, 1, 4, 5}, 4);
             List_RemoveSelected(l);
         }},
        {"paste", [](LinkList& l) { List_FromText(l, "x\r\ny\r\nhttp://h/2", true); }},
        {"clear", [](LinkList& l) { l.clear(); }},
        {"sort descending", [](LinkList& l) { List_Sort(l, true); }},
        {"edit", [](LinkList& l) { l.setRow(2, "edited"); }},
        {"insert", [](LinkList& l) { l.insert(1, "between"); }},
        {"drag", [](LinkList& l) { ListRowMove(l, 0, 6); }},
        {"filter in place",
         [](LinkList& l) {
             l.rewrite([](Rows& r) { std::erase_if(r, [](auto& t) { return t.back() < '5'; }); });
         }},
        {"clear and generate",
         [](LinkList& l) {
             l.clear();
             for (int i = 0; i < 4; ++i) l.append("gen" + std::to_string(i));
         }},
        {"remove then append",
         [](LinkList& l) {
             l.remove(0);
             l.append("tail");
             l.setRow(0, "first");
         }},
    };
    return all;
}

TEST(ListUndo, EveryChangeComesBackAndGoesAgain) {
    for (const auto& [name, change] : changes()) {
        LinkList list;
        fill(list, 9);
        list.setSelection({2, 3, 8}, 3);
        ListUndo undo(list);
        const Shot before = shot(list);
        {
            ListUndo::Step step(undo);
            change(list);
        }
        const Shot after = shot(list);
        ASSERT_TRUE(undo.canUndo()) << name;
        ASSERT_TRUE(undo.undo()) << name;
        EXPECT_EQ(shot(list), before) << name;
        EXPECT_TRUE(List_Contains(list, "HTTP://H/0")) << name;  // the index fits the rows again
        ASSERT_TRUE(undo.redo()) << name;
        EXPECT_EQ(shot(list), after) << name;
        EXPECT_FALSE(undo.canRedo()) << name;
    }
}

TEST(ListUndo, ManyStepsUndoInReverseAndANewStepDropsTheRedo) {
    std::mt19937 random(7);
    LinkList list;
    fill(list, 9);
    ListUndo undo(list);
    std::vector<Shot> shots{shot(list)};
    for (int k = 0; k < 19; ++k) {
        {
            ListUndo::Step step(undo);
            changes()[random() % changes().size()].second(list);
            if (list.size() > 2) list.setSelection({0, list.size() - 1}, 0);
        }
        // A change that found nothing to do (a drag past the end) is no step.
        if (undo.undoSteps() == shots.size()) shots.push_back(shot(list));
    }
    ASSERT_GT(shots.size(), 10u);
    for (std::size_t k = shots.size() - 1; k > 0; --k) {
        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(shot(list), shots[k - 1]) << k;
    }
    EXPECT_FALSE(undo.undo());
    for (std::size_t k = 1; k < shots.size(); ++k) {
        ASSERT_TRUE(undo.redo());
        EXPECT_EQ(shot(list), shots[k]) << k;
    }
    undo.undo();
    {
        ListUndo::Step step(undo);
        list.append("new");
    }
    EXPECT_FALSE(undo.canRedo());
}

TEST(ListUndo, KeepsTwentyStepsAndFewerWhenTheyAreBig) {
    LinkList list;
    ListUndo undo(list);
    for (int k = 0; k < 25; ++k) {
        ListUndo::Step step(undo);
        list.append("row" + std::to_string(k));
    }
    EXPECT_EQ(undo.undoSteps(), ListUndo::kMaxSteps);

    // Appended rows are the list's until undone; what a step took out of the
    // list is the step's.
    LinkList big;
    ListUndo bounded(big, 1u << 20);
    int told = 0;
    bounded.onRelease = [&told] { ++told; };
    const std::string text(1000, 'x');
    for (int k = 0; k < 5; ++k) {
        ListUndo::Step step(bounded);
        for (int i = 0; i < 400; ++i) big.append(text);
        big.clear();  // some 400 kB a step
    }
    EXPECT_LE(bounded.bytes(), std::size_t{1} << 20);
    EXPECT_EQ(bounded.undoSteps(), 2u);
    {
        ListUndo::Step step(bounded);
        for (int i = 0; i < 2000; ++i) big.append(text);
    }
    {
        ListUndo::Step step(bounded);
        big.clear();  // 2 MB in one step: alone over the budget, but kept
    }
    EXPECT_EQ(bounded.undoSteps(), 1u);
    EXPECT_GT(told, 0);  // what left the history waits to be freed
    ASSERT_TRUE(bounded.undo());
    EXPECT_EQ(big.size(), 2000u);
}

TEST(ListUndo, AStepCanKeepEveryRowAheadOfAnEditInPlace) {
    LinkList list;
    fill(list, 10000);
    ListUndo undo(list);
    const Rows before = list.rows();
    int yields = 0;
    {
        ListUndo::Step step(undo);
        ASSERT_TRUE(undo.keepAllRows([&] { ++yields; }));
        list.rewrite([](Rows& r) { r.resize(3); });
        list.append("after");
    }
    EXPECT_EQ(yields, 2);  // between slices of 4096 rows
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(list.rows(), before);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(list.size(), 4u);

    // The list changed during a yield: no copy, the edit records itself.
    list.assign(before);
    {
        ListUndo::Step step(undo);
        EXPECT_FALSE(undo.keepAllRows([&] { list.setRow(0, "moved"); }));
        list.rewrite([](Rows& r) { r.push_back("x"); });
    }
    ASSERT_TRUE(undo.undo());  // the change in the yield was the step's too
    EXPECT_EQ(list.rows(), before);
}

TEST(ListUndo, StepsThatLeaveAreFreedASliceAtATime) {
    LinkList list;
    ListUndo undo(list, 1);  // room for the newest step only
    for (int k = 0; k < 2; ++k) {
        ListUndo::Step step(undo);
        fill(list, 40000);
        list.clear();
    }
    // The first step's 40,000 texts, less the slice the second step's end freed.
    EXPECT_TRUE(undo.releasing());
    EXPECT_TRUE(undo.releaseSome(100));
    EXPECT_FALSE(undo.releaseSome(ListUndo::kReleaseSlice));
    EXPECT_FALSE(undo.releasing());
}

TEST(ListUndo, AChangeOutsideAStepEndsTheHistory) {
    LinkList list;
    fill(list, 3);
    ListUndo undo(list);
    {
        ListUndo::Step step(undo);
        list.remove(0);
    }
    list.append("unrecorded");
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.undo());
    EXPECT_EQ(list.size(), 3u);
}

TEST(ListUndo, NothingIsUndoneInsideAStepAndAnEmptyStepIsNone) {
    LinkList list;
    fill(list, 3);
    ListUndo undo(list);
    {
        ListUndo::Step step(undo);
        list.select(1);  // the selection alone is no change
    }
    EXPECT_FALSE(undo.canUndo());
    {
        ListUndo::Step step(undo);
        list.remove(0);
    }
    ListUndo::Step outer(undo);
    EXPECT_FALSE(undo.undo());
    EXPECT_EQ(list.size(), 2u);
}

}  // namespace
}  // namespace tv
