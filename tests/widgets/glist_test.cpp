// The grouped list widget on its own, over a model with plain hosted
// controls: the pointer over the toggle zone and its timer, Alt+click on an
// expander, page mode, presses below the rows, and the editors' places.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

#include "filter/ui/deck_support.h"
#include "widgets/glist.h"

namespace tv {
namespace {

class Control : public GlistControl {};

struct ListRig {
    GlistModel model;
    std::unique_ptr<Glist> list;
    int made = 0;

    explicit ListRig(bool checkBoxes) {
        model.HasCheckBoxes = checkBoxes;
        list = std::make_unique<Glist>(model, [this](GlistControl&, QWidget* parent) {
            ++made;
            auto* w = new QWidget(parent);
            w->resize(100, 50);
            return w;
        });
        list->resize(300, 0);
        list->show();
    }
    int add(const char* caption, int level, bool control) {
        int i = model.SilentAdd(caption, control ? std::make_unique<Control>() : nullptr, 0, level);
        model.setEntryEnabled(i, true);
        model.Size();
        model.Draw();
        return i;
    }
    QPoint row(int i, int x) { return {x, model.top(i) + 10}; }
};

TEST(Glist, TheHandOverTheToggleZoneGoesBackAfterASecond) {
    ListRig rig(true);
    rig.add("group", 0, false);
    rig.add("plain", 1, false);
    QTest::mouseMove(rig.list.get(), rig.row(1, 20));
    EXPECT_EQ(rig.list->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(rig.list.get(), rig.row(1, 120));  // the caption
    EXPECT_EQ(rig.list->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(rig.list.get(), rig.row(2, 40));  // the check box makes the zone live
    EXPECT_EQ(rig.list->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(test::pumpUntil([&] { return rig.list->cursor().shape() == Qt::ArrowCursor; }));

    // Without check boxes a row without children or a control has no live zone.
    ListRig bare(false);
    bare.add("plain", 0, false);
    QTest::mouseMove(bare.list.get(), bare.row(1, 10));
    EXPECT_EQ(bare.list->cursor().shape(), Qt::ArrowCursor);
}

TEST(Glist, AltClickOnAnExpanderTakesTheSiblingsAlong) {
    ListRig rig(false);
    for (const char* g : {"a", "b", "c"}) {
        rig.add(g, 0, false);
        rig.add("child", 1, true);
    }
    EXPECT_EQ(rig.made, 3);
    QTest::mouseClick(rig.list.get(), Qt::LeftButton, Qt::AltModifier, rig.row(3, 8));
    for (int i : {1, 3, 5}) EXPECT_TRUE(rig.model.collapsed(i));
    EXPECT_EQ(rig.list->height(), 60);
    for (int i : {2, 4, 6}) EXPECT_FALSE(rig.list->editor(i)->isVisible());
    QTest::mouseClick(rig.list.get(), Qt::LeftButton, Qt::NoModifier, rig.row(1, 8));
    EXPECT_FALSE(rig.model.collapsed(1));
    EXPECT_TRUE(rig.model.collapsed(3));
    // The editor sits under its row, indented by its level, as wide as the rest.
    QWidget* e = rig.list->editor(2);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->geometry(), QRect(15, rig.model.top(2) + 20, 285, 50));
    // A control that is replaced takes its editor along.
    QPointer<QWidget> old = rig.list->editor(2);
    rig.model.setEntryControl(2, std::make_unique<Control>());
    rig.model.Size();
    rig.model.Draw();
    EXPECT_NE(rig.list->editor(2), nullptr);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(rig.made, 4);
    // A press below the last row does nothing.
    const int selected = rig.model.EntryIndex();
    QTest::mouseClick(rig.list.get(), Qt::LeftButton, Qt::NoModifier,
                      {100, rig.list->height() + 5});
    EXPECT_EQ(rig.model.EntryIndex(), selected);
}

TEST(Glist, PageModeOpensAndClosesWithAClickAnywhereAndNeverRenames) {
    ListRig rig(false);
    rig.model.AlwaysSelect = true;
    rig.add("page 1", 0, true);
    rig.add("page 2", 0, true);
    rig.model.setCollapsed(1, true);
    rig.model.setCollapsed(2, true);
    rig.model.Size();
    QTest::mouseClick(rig.list.get(), Qt::LeftButton, Qt::NoModifier, rig.row(2, 200));
    EXPECT_FALSE(rig.model.collapsed(2));
    EXPECT_TRUE(rig.list->editor(2)->isVisible());
    QTest::mouseDClick(rig.list.get(), Qt::LeftButton, Qt::NoModifier, rig.row(1, 200));
    EXPECT_FALSE(rig.list->renameBox()->isVisible());
}

}  // namespace
}  // namespace tv
