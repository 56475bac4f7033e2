// Tests of the grouped list's structure rules: children and parents from the
// levels, the checked state, where adds go, deleting with children, collapsing
// (with Alt), the press zones, renaming, drop zones and block moves, and what
// the observer hears.
#include "core/glistmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace tv {
namespace {

// A hosted control that remembers its list and its Enabled.
class Probe : public GlistControl {
  public:
    explicit Probe(int h = 40) : height(h) {}
    void setList(GlistModel* l) override { list = l; }
    void setEnabled(bool e) override { enabled = e; }
    GlistModel* list = nullptr;
    bool enabled = true;
    int height;
};

class Recorder : public GlistObserver {
  public:
    std::vector<std::string> events;
    void entryRemoving(int i, GlistControl* c) override {
        events.push_back("removing " + std::to_string(i) + (c ? " control" : ""));
    }
    void entryOpen(int i) override { events.push_back("open " + std::to_string(i)); }
    void controlLeaving(int i, GlistControl* c) override {
        events.push_back("leaving " + std::to_string(i) + (c == leaving ? " the old one" : ""));
    }
    GlistControl* leaving = nullptr;
    void heightChanged(int h) override { events.push_back("height " + std::to_string(h)); }
    void redraw() override { ++redraws; }
    int redraws = 0;
};

// Entries from (caption, level, has a control) triples; all enabled, expanded.
void build(GlistModel& l, const std::vector<std::tuple<const char*, int, bool>>& entries) {
    for (const auto& [caption, level, control] : entries) {
        int i = l.SilentAdd(caption, control ? std::make_unique<Probe>() : nullptr, 0, level);
        l.setEntryEnabled(i, true);
    }
}

// "caption:level" per entry, "c" after a collapsed one (unless left out) and
// "*" after the selected one.
std::string shape(const GlistModel& l, bool withCollapsed = true) {
    std::string out;
    for (int i = 1; i <= l.EntryCount(); ++i) {
        if (i > 1) out += ' ';
        out += l.caption(i) + ":" + std::to_string(l.level(i));
        if (withCollapsed && l.collapsed(i)) out += "c";
        if (i == l.EntryIndex()) out += "*";
    }
    return out;
}

TEST(GlistModel, ChildrenAndParentsFollowTheLevels) {
    GlistModel l;
    build(l, {{"a", 0, false},
              {"b", 1, false},
              {"c", 2, true},
              {"d", 1, true},
              {"e", 0, true},
              {"f", 2, true}});
    const int subs[] = {0, 3, 1, 0, 0, 1, 0};
    const int parents[] = {0, 0, 1, 2, 1, 0, 5};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(l.EntrySubentriesCount(i), subs[i]) << i;
        EXPECT_EQ(l.GetParentEntry(i), parents[i]) << i;
    }
    EXPECT_EQ(l.EntrySubentriesCount(0), 0);
    EXPECT_EQ(l.EntrySubentriesCount(7), 0);
    EXPECT_EQ(l.GetParentEntry(9), 0);
    EXPECT_EQ(l.caption(9), "");
}

TEST(GlistModel, CheckedStateFollowsTheGroupsAbove) {
    GlistModel l;
    build(l, {{"g", 0, false}, {"h", 1, false}, {"f", 2, true}, {"top", 0, true}});
    EXPECT_EQ(l.checked(3), 1);
    l.setEntryEnabled(1, false);
    EXPECT_EQ(l.checked(1), 0);
    EXPECT_EQ(l.checked(2), 2);  // greyed under a group that is off
    EXPECT_EQ(l.checked(3), 2);
    EXPECT_EQ(l.checked(4), 1);
    l.setEntryEnabled(3, false);
    EXPECT_EQ(l.checked(3), 0);
    l.setEntryEnabled(1, true);
    l.setEntryEnabled(3, true);
    EXPECT_EQ(l.checked(3), 1);
}

TEST(GlistModel, AddsGoAfterTheSelectedBlockOrIntoIt) {
    GlistModel l;
    Recorder r;
    l.setObserver(&r);
    EXPECT_EQ(l.EntryAdd("g1"), 1);  // nothing selected: appended at level 0
    l.EntryAddInto("f1", std::make_unique<Probe>());
    EXPECT_EQ(shape(l), "g1:0 f1:1*");
    l.EntryAdd("f2");  // after the selected filter, in its group
    l.setEntryIndex(1);
    l.EntryAdd("g2");  // after g1 and its children
    EXPECT_EQ(shape(l), "g1:0 f1:1 f2:1 g2:0*");
    EXPECT_TRUE(l.enabled(4));
    EXPECT_FALSE(l.collapsed(4));
    l.setCollapsed(4, true);
    l.EntryAddInto("f3");
    EXPECT_EQ(shape(l), "g1:0 f1:1 f2:1 g2:0 f3:1*");
    EXPECT_EQ(r.events.back(), "height 101");  // a hosted control adds its line
    EXPECT_NE(std::find(r.events.begin(), r.events.end(), "open 4"), r.events.end());
}

TEST(GlistModel, SilentAddAndDelete) {
    GlistModel l;
    Recorder r;
    l.setObserver(&r);
    auto probe = std::make_unique<Probe>();
    Probe* p = probe.get();
    EXPECT_EQ(l.SilentAdd("a", nullptr, 99, 0), 1);
    EXPECT_EQ(l.SilentAdd("c", std::move(probe), 0, 1), 2);
    EXPECT_EQ(l.SilentAdd("b", nullptr, 2, 1), 2);
    EXPECT_EQ(p->list, &l);
    EXPECT_FALSE(l.enabled(1));
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.redraws, 0);

    l.SilentAdd("d", nullptr, 0, 0);
    l.setEntryIndex(4);
    l.SilentDelete(1);            // with its two children
    EXPECT_EQ(shape(l), "d:0*");  // the selection is clamped to the new count
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"removing 1", "removing 1", "removing 1 control"}));
    l.EntryDelete(-1);
    EXPECT_EQ(l.EntryCount(), 0);
    EXPECT_EQ(l.EntryIndex(), 0);
}

TEST(GlistModel, ReplacingAControlTellsBeforeTheOldOneGoes) {
    GlistModel l;
    Recorder r;
    build(l, {{"a", 0, true}, {"b", 0, false}});
    l.setObserver(&r);
    r.leaving = l.EntryControl(1);
    auto next = std::make_unique<Probe>();
    Probe* p = next.get();
    l.setEntryControl(1, std::move(next));
    l.setEntryControl(2, std::make_unique<Probe>());  // had none: nothing leaves
    EXPECT_EQ(r.events, std::vector<std::string>{"leaving 1 the old one"});
    EXPECT_EQ(l.EntryControl(1), p);
    EXPECT_EQ(p->list, &l);
}

TEST(GlistModel, DeletingTheSelectedLastEntrySelectsTheNewLast) {
    GlistModel l;
    build(l, {{"a", 0, false}, {"b", 0, false}, {"c", 0, false}});
    l.setEntryIndex(3);
    l.EntryDelete(3);
    EXPECT_EQ(shape(l), "a:0 b:0*");
}

TEST(GlistModel, CollapsingMovesAHiddenSelectionUpAndAltTakesTheSiblings) {
    GlistModel l;
    l.HasCheckBoxes = true;
    build(l, {{"g1", 0, false},
              {"f1", 1, true},
              {"g2", 0, false},
              {"s", 1, false},
              {"f2", 2, true},
              {"t", 1, false},
              {"g3", 0, false},
              {"f3", 1, true}});
    l.setEntryIndex(2);
    EXPECT_FALSE(l.Press(1, 20, false));  // the expander of g1
    EXPECT_EQ(shape(l), "g1:0c* f1:1 g2:0 s:1 f2:2 t:1 g3:0 f3:1");
    EXPECT_FALSE(l.isShown(2));
    EXPECT_FALSE(l.controlVisible(2));

    l.Press(3, 20, true);  // Alt: every top-level entry takes g2's new state
    EXPECT_EQ(shape(l), "g1:0c* f1:1 g2:0c s:1 f2:2 t:1 g3:0c f3:1");
    l.Press(4, 35, true);  // s's expander, Alt: s and t, not f2 below
    EXPECT_TRUE(l.collapsed(4));
    EXPECT_TRUE(l.collapsed(6));
    EXPECT_FALSE(l.collapsed(5));

    l.Press(1, 20, true);  // Alt on a collapsed one opens all three
    EXPECT_FALSE(l.collapsed(1));
    EXPECT_FALSE(l.collapsed(3));
    EXPECT_FALSE(l.collapsed(7));
}

TEST(GlistModel, PressZones) {
    GlistModel l;
    l.HasCheckBoxes = true;
    build(l, {{"g", 0, false}, {"f", 1, true}, {"leaf", 0, false}});
    EXPECT_FALSE(l.Press(2, 15, false));  // the check box, at any level
    EXPECT_FALSE(l.enabled(2));
    EXPECT_FALSE(l.Press(2, 48, false));  // the filter's expander (15 + 15 + 18)
    EXPECT_TRUE(l.collapsed(2));
    EXPECT_FALSE(l.Press(3, 20, false));  // no children, no control: nothing
    EXPECT_FALSE(l.collapsed(3));
    EXPECT_TRUE(l.Press(2, 49, false));  // right of the expander: selects, arms a drag
    EXPECT_EQ(l.EntryIndex(), 2);
    EXPECT_FALSE(l.canRenameAt(2, 67));
    EXPECT_TRUE(l.canRenameAt(2, 68));  // the caption starts at 15 + 53

    GlistModel pages;
    pages.AlwaysSelect = true;
    build(pages, {{"page", 0, true}});
    EXPECT_FALSE(pages.Press(1, 300, false));  // page mode: anywhere toggles
    EXPECT_TRUE(pages.collapsed(1));
    EXPECT_FALSE(pages.canRenameAt(1, 300));
    EXPECT_EQ(pages.toggleZoneEnd(1), 19);
}

TEST(GlistModel, RenameKeepsTheCaptionForBlankText) {
    GlistModel l;
    build(l, {{"old", 0, false}});
    EXPECT_FALSE(l.Rename(1, ""));
    EXPECT_FALSE(l.Rename(1, "   "));
    EXPECT_EQ(l.caption(1), "old");
    EXPECT_TRUE(l.Rename(1, "  new name "));
    EXPECT_EQ(l.caption(1), "new name");
}

TEST(GlistModel, GeometryOfShownEntries) {
    GlistModel l;
    Recorder r;
    l.setObserver(&r);
    l.controlHeight = [](const GlistControl& c) { return dynamic_cast<const Probe&>(c).height; };
    build(l, {{"g", 0, false}, {"f", 1, true}, {"h", 0, false}});
    l.Size();
    EXPECT_EQ(l.height(), 20 + 61 + 20);
    EXPECT_EQ(l.top(3), 81);
    EXPECT_EQ(l.entryHeight(2), 61);
    int offset = -1;
    EXPECT_EQ(l.entryAt(60, &offset), 2);
    EXPECT_EQ(offset, 40);
    EXPECT_EQ(l.entryAt(101), 0);
    l.Size();  // unchanged: told once
    EXPECT_EQ(r.events, (std::vector<std::string>{"height 101"}));
    l.setCollapsed(1, true);
    l.Size();
    EXPECT_EQ(l.height(), 40);
    EXPECT_EQ(l.top(3), 20);
    EXPECT_EQ(l.entryAt(25), 3);
}

TEST(GlistModel, DropZones) {
    GlistModel l;
    build(l, {{"g", 0, false}, {"f", 1, true}, {"h", 0, false}, {"k", 0, true}});
    EXPECT_EQ(l.dropZone(3, 1, 5), DropZone::Before);
    EXPECT_EQ(l.dropZone(3, 1, 6), DropZone::Into);
    EXPECT_EQ(l.dropZone(3, 1, 15), DropZone::Into);
    EXPECT_EQ(l.dropZone(3, 1, 16), DropZone::After);
    EXPECT_EQ(l.dropZone(3, 4, 40), DropZone::After);  // over the open control
    EXPECT_EQ(l.dropZone(3, 4, 10), DropZone::None);   // middle band of a filter
    EXPECT_EQ(l.dropZone(1, 2, 2), DropZone::None);    // the block itself
    EXPECT_EQ(l.dropZone(1, 1, 10), DropZone::None);
}

TEST(GlistModel, MovingBlocks) {
    struct Case {
        const char* what;
        int source, target;
        DropZone zone;
        const char* expected;
    };
    // a(0) [a1(1) [a2(2)]] b(0) [b1(1)] c(0)
    const Case cases[] = {
        {"into the middle of a group", 1, 4, DropZone::Into, "b:0 a:1* a1:2 a2:3 b1:1 c:0"},
        {"before, from below", 4, 1, DropZone::Before, "b:0* b1:1 a:0 a1:1 a2:2 c:0"},
        {"after, below the target's children", 1, 4, DropZone::After,
         "b:0 b1:1 a:0* a1:1 a2:2 c:0"},
        {"a child out after its parent", 2, 1, DropZone::After, "a:0 a1:0* a2:1 b:0 b1:1 c:0"},
        {"a child before its parent", 3, 1, DropZone::Before, "a2:0* a:0 a1:1 b:0 b1:1 c:0"},
        {"up into another group", 6, 1, DropZone::Into, "a:0 c:1* a1:1 a2:2 b:0 b1:1"},
        {"onto itself", 1, 3, DropZone::After, "a:0 a1:1 a2:2 b:0 b1:1 c:0"},
        {"no zone", 1, 4, DropZone::None, "a:0 a1:1 a2:2 b:0 b1:1 c:0"},
    };
    for (const Case& c : cases) {
        GlistModel l;
        Recorder r;
        l.setObserver(&r);
        build(l, {{"a", 0, false},
                  {"a1", 1, false},
                  {"a2", 2, true},
                  {"b", 0, false},
                  {"b1", 1, true},
                  {"c", 0, false}});
        l.setCollapsed(4, true);
        l.setCollapsed(3, true);
        bool moved = l.MoveBlock(c.source, c.target, c.zone);
        EXPECT_EQ(shape(l, false), c.expected) << c.what;
        EXPECT_EQ(moved, std::string(c.expected) != "a:0 a1:1 a2:2 b:0 b1:1 c:0") << c.what;
        for (const std::string& e : r.events) EXPECT_EQ(e.rfind("removing", 0), std::string::npos);
    }
    // The target of a drop into it is expanded, and told.
    GlistModel l;
    Recorder r;
    l.setObserver(&r);
    build(l, {{"a", 0, false}, {"b", 0, false}});
    l.setCollapsed(2, true);
    l.MoveBlock(1, 2, DropZone::Into);
    EXPECT_FALSE(l.collapsed(1));
    EXPECT_EQ(r.events.front(), "open 1");
}

TEST(GlistModel, EnabledReachesEveryControl) {
    GlistModel l;
    auto probe = std::make_unique<Probe>();
    Probe* p = probe.get();
    l.SilentAdd("f", std::move(probe), 0, 0);
    l.setEnabled(false);
    EXPECT_FALSE(p->enabled);
    EXPECT_FALSE(l.Enabled());
    l.setEnabled(true);
    EXPECT_TRUE(p->enabled);
}

}  // namespace
}  // namespace tv
