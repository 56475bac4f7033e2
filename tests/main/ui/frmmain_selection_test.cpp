// The main window's list with several rows selected by Shift and Ctrl, the
// keys that act on them, and Ctrl+Z / Ctrl+Shift+Z over the window's list.
#include <QItemSelectionModel>

#include "support/window_support.h"

namespace tv::uitest {
namespace {

using Rows = std::vector<std::string>;
using Sel = std::vector<std::size_t>;

class SelectionTest : public WindowTest {
  protected:
    QPoint centre(int r) const {
        return w->ListLinks()->visualRect(w->listModel()->index(r)).center();
    }
    void click(int r, Qt::KeyboardModifiers mods = {}) {
        QWidget* vp = w->ListLinks()->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, mods, centre(r));
    }
    // The rows the view shows selected, ascending.
    Sel viewSelection() const {
        Sel out;
        for (const QModelIndex& i : w->ListLinks()->selectionModel()->selectedRows())
            out.push_back(static_cast<std::size_t>(i.row()));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(SelectionTest, ShiftAndCtrlClicksSelectRowsThatDeleteRemovesAndUndoBrings) {
    c->links().assign({"r0", "r1", "r2", "r3", "r4", "r5", "r6"});
    QApplication::processEvents();
    QWidget* list = w->ListLinks();
    click(1);
    click(3, Qt::ShiftModifier);
    click(5, Qt::ControlModifier);
    EXPECT_EQ(c->links().selection(), (Sel{1, 2, 3, 5}));
    EXPECT_EQ(c->links().selected(), 5);
    EXPECT_EQ(c->doc().dragAnchor(), 0);  // a selecting click moves no row

    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(host.clipboard, "r1\nr2\nr3\nr5");
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(rows(), (Rows{"r0", "r4", "r6"}));
    EXPECT_EQ(viewRows(), 3);
    EXPECT_EQ(viewSelection(), (Sel{1}));  // the row now where the first one was
    EXPECT_EQ(status(), "Ready (3 Links)");

    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), (Rows{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
    EXPECT_EQ(viewRows(), 7);
    EXPECT_EQ(viewSelection(), (Sel{1, 2, 3, 5}));
    EXPECT_EQ(w->ListLinks()->currentIndex().row(), 5);

    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rows(), (Rows{"r0", "r4", "r6"}));
    EXPECT_EQ(viewSelection(), (Sel{1}));

    // In the address box, Ctrl+Z is the box's own.
    typeAddress("http://typed/");
    QTest::keyClick(w->txtUrl()->lineEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), (Rows{"r0", "r4", "r6"}));
}

TEST_F(SelectionTest, ShiftArrowsExtendAndTheMenuUndoesAClearAndASort) {
    c->links().assign({"c", "a", "b", "d"});
    QApplication::processEvents();
    QWidget* list = w->ListLinks();
    click(0);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(c->links().selection(), (Sel{0, 1, 2}));
    QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);  // Cut: all three
    EXPECT_EQ(host.clipboard, "c\na\nb");
    EXPECT_EQ(rows(), Rows{"d"});

    QAction* undo = w->item(QStringLiteral("zmLIundo"));
    QAction* redo = w->item(QStringLiteral("zmLIredo"));
    ASSERT_TRUE(undo && redo);
    w->menu(QStringLiteral("zmL"))->aboutToShow();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_EQ(rows(), (Rows{"c", "a", "b", "d"}));
    c->TvCommand(Cmd::ListSort);
    c->TvCommand(Cmd::ListClear);
    EXPECT_EQ(viewRows(), 0);
    undo->trigger();
    EXPECT_EQ(rows(), (Rows{"a", "b", "c", "d"}));
    undo->trigger();
    EXPECT_EQ(rows(), (Rows{"c", "a", "b", "d"}));
    EXPECT_EQ(viewRows(), 4);
    w->menu(QStringLiteral("zmL"))->aboutToShow();
    EXPECT_TRUE(redo->isEnabled());
}

}  // namespace
}  // namespace tv::uitest
