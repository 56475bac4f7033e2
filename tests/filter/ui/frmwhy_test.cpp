// The pad's "Why?" through its button: off until an Apply removed or changed
// rows and while filters run, its window beside the pad with a line per row
// (row, the filter's own caption, removed or changed, before and after), and
// Reset turning it off and closing the window.
#include <QGuiApplication>
#include <QScreen>

#include "filter/ui/deck_support.h"

namespace tv {
namespace {

using test::DeckRig;
using test::pumpUntil;

QString cell(const QTableView* t, int row, int column) {
    return t->model()->index(row, column).data().toString();
}

TEST(FilterDeckWhy, TheButtonListsWhatTheLastApplyRemovedOrChanged) {
    DeckRig rig;
    QToolButton* why = rig.w.cWhy();
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->text(), QStringLiteral("Why?"));
    EXPECT_TRUE(rig.w.commandArea()->isAncestorOf(why));
    EXPECT_FALSE(why->isEnabled());

    rig.add("&Group");
    rig.model().setCaption(1, "tidy up");
    rig.add("Find (and Replace)");
    rig.model().setCaption(2, "full size");
    rig.filter(2).setFindReplace(
        {"thumb/", "full/", FindPosition::Anywhere, FindAction::Replace, false, false});
    rig.model().setEntryIndex(0);
    rig.add("File Type");
    rig.filter(3).setCategoryChecked(4, true);  // image
    rig.env.list.assign({"a.html", "x/b.jpg", "z.zip"});
    rig.pad.SetResetList();

    // On after an Apply that removed rows, off after Reset and after an
    // Apply that neither removed nor changed any.
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    EXPECT_EQ(rig.env.list.rows(), (std::vector<std::string>{"x/b.jpg"}));
    EXPECT_TRUE(why->isEnabled());
    rig.w.cApply(1)->click();
    EXPECT_FALSE(why->isEnabled());
    rig.env.list.assign({"x/b.jpg"});
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    EXPECT_FALSE(why->isEnabled());

    rig.env.list.assign({"a.html", "g/thumb/b.jpg", "z.zip"});
    bool during = false;
    rig.host.onYield = [&] {
        if (rig.env.state != kStateFilterApplies) return;
        during = true;
        EXPECT_FALSE(why->isEnabled());
    };
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    rig.host.onYield = nullptr;
    EXPECT_TRUE(during);
    ASSERT_TRUE(why->isEnabled());
    QTest::mouseClick(why, Qt::LeftButton);
    frmWhy* window = rig.w.whyWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Why?"));
    EXPECT_EQ(window->summary()->text(),
              QStringLiteral("2 row(s) removed and 1 changed by the last Apply."));
    const QTableView* t = window->table();
    ASSERT_EQ(t->model()->rowCount(), 3);
    const QStringList lines[] = {
        {"2", "full size", "changed", "g/thumb/b.jpg", "g/full/b.jpg"},
        {"1", "File Type", "removed", "a.html", ""},
        {"3", "File Type", "removed", "z.zip", ""},
    };
    for (int r = 0; r < 3; ++r) {
        QStringList got;
        for (int c = 0; c < WhyModel::kColumns; ++c) got << cell(t, r, c);
        EXPECT_EQ(got, lines[r]) << "line " << r;
    }
    EXPECT_EQ(t->model()->headerData(WhyModel::kBefore, Qt::Horizontal).toString(),
              QStringLiteral("Before"));
    // Beside the pad (by the rule tested below), as tall.
    const QRect pad = rig.w.frameGeometry(), beside = window->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(beside.topLeft(), frmWhy::PlaceBeside(pad, beside.size(), screen));
    EXPECT_EQ(window->height(), rig.w.height());

    // Reset: the explanation is gone, the button off, the window closed.
    QTest::mouseClick(rig.w.cApply(1), Qt::LeftButton);
    EXPECT_FALSE(why->isEnabled());
    EXPECT_FALSE(window->isVisible());
}

TEST(FilterDeckWhy, PlacedAtThePadsRightOrElseItsLeft) {
    const QRect screen(0, 0, 1024, 768);
    EXPECT_EQ(frmWhy::PlaceBeside({100, 50, 200, 400}, {300, 400}, screen), QPoint(300, 50));
    EXPECT_EQ(frmWhy::PlaceBeside({700, 50, 200, 400}, {300, 400}, screen), QPoint(400, 50));
    EXPECT_EQ(frmWhy::PlaceBeside({100, 500, 200, 400}, {300, 400}, screen), QPoint(300, 368));
}

TEST(FilterDeckWhy, AChangedListIsSaidInsteadOfWrongRows) {
    DeckRig rig;
    rig.add("Cleanup");
    CleanupSettings s;
    s.set(kCleanupCutHash, true);
    rig.filter(1).setCleanup(s);
    rig.env.list.assign({"a#x", "b"});
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    rig.env.list.remove(1);
    QTest::mouseClick(rig.w.cWhy(), Qt::LeftButton);
    ASSERT_NE(rig.w.whyWindow(), nullptr);
    EXPECT_EQ(rig.w.whyWindow()->summary()->text(),
              QStringLiteral("The list has changed since the last Apply."));
    EXPECT_EQ(rig.w.whyWindow()->table()->model()->rowCount(), 0);
}

}  // namespace
}  // namespace tv
