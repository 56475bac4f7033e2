// The FilterDeck window driven through its widgets: where it opens and how
// big, the Add menu, nesting, renaming, dragging, deleting with the
// question, a disabled group, Apply with Stop, Reset after two applies, the
// default file across closing and opening (and its failure shown), the
// keys it passes on, the scroll bar and the resize rules.
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>

#include "filter/ui/deck_support.h"

namespace tv {
namespace {

using test::DeckRig;
using test::describe;
using test::Q;
using Rows = std::vector<std::string>;

// Writes the settings straight into the filter, bypassing the panel. The text may stand anywhere
// in the link, and both match case and NOT are off.
void setFind(FilterGen& f, const char* find, FindAction action, const char* replace = "") {
    f.setFindReplace({find, replace, FindPosition::Anywhere, action, false, false});
}

// A text shorter than the prefix simply compares unequal, so no length check is needed. It is used
// on descriptions whose later part, the settings of the filters, does not matter to the check.
bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The editors the list hosts.
int editorCount(DeckRig& rig) {
    return static_cast<int>(rig.glist()->findChildren<FilterEditor*>().size());
}

TEST(FilterDeckWindow, OpensBesideTheMainWindowSizedFromTheSettings) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect main;
        int widthTwips, heightTwips;
        QSize size;
        bool atEdge;  // pushed back onto the screen at the bottom right
    };
    const Case cases[] = {
        // A width of 0: the window's minimum, where every editor is usable.
        {"defaults", {40, 40, 360, 420}, 0, 0, {0, 420}, false},
        {"from the settings", {10, 20, 200, 200}, 4500, 3000, {300, 200}, false},
        {"kept on the screen",
         {screen.right() - 250, screen.bottom() - 200, 200, 150},
         3000,
         6000,
         {0, 400},
         true},
    };
    for (const Case& c : cases) {
        DeckRig rig(false);
        rig.owner.main.setGeometry(c.main);
        rig.settings.winrefinerw = c.widthTwips;
        rig.settings.winrefinerh = c.heightTwips;
        rig.w.showWindow();
        QApplication::processEvents();
        const QSize size(c.size.width() ? c.size.width() : rig.w.minimumWidth(), c.size.height());
        EXPECT_EQ(rig.w.size(), size) << c.name;
        const QRect main = rig.owner.main.frameGeometry(), pad = rig.w.frameGeometry();
        if (c.atEdge) {
            EXPECT_EQ(pad.right(), screen.right()) << c.name;
            EXPECT_EQ(pad.bottom(), screen.bottom()) << c.name;
        } else {
            EXPECT_EQ(pad.left(), main.right() + 1) << c.name;
            EXPECT_EQ(pad.top(), main.top()) << c.name;
        }
        EXPECT_TRUE(rig.w.isVisible());
        EXPECT_TRUE(rig.pad.FilterDeckLoaded());
        // A tool window owned by the main window, without minimise and maximise.
        EXPECT_EQ(rig.w.parentWidget(), &rig.owner.main);
        EXPECT_EQ(rig.w.windowType(), Qt::Tool);
        EXPECT_FALSE(rig.w.windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(rig.w.windowTitle(), QStringLiteral("FilterDeck"));
        rig.w.resize(320, 330);
        rig.w.close();
        EXPECT_EQ(rig.settings.winrefinerw, 320 * 15) << c.name;
        EXPECT_EQ(rig.settings.winrefinerh, 330 * 15) << c.name;
    }
    // The rule itself, on a 800 by 600 screen.
    const QRect s(0, 0, 800, 600);
    EXPECT_EQ(frmRefineNew::PlaceFilterDeck({10, 20, 300, 200}, {200, 300}, s), QPoint(310, 20));
    EXPECT_EQ(frmRefineNew::PlaceFilterDeck({500, 400, 200, 100}, {200, 300}, s), QPoint(600, 300));
    EXPECT_EQ(frmRefineNew::PlaceFilterDeck({700, 0, 100, 100}, {900, 700}, s), QPoint(0, 0));
}

// Opened at its default width, the pad gives the editor of every type the
// room it needs, inside a group too.
TEST(FilterDeckWindow, AtItsDefaultWidthEveryEditorIsUsable) {
    DeckRig rig;
    rig.pad.AddGroup();
    const QStringList names = Q(FilterNames()).split(QLatin1Char(','));
    for (const QString& name : names) {
        const int i = rig.pad.AddFilter(name.toStdString());
        rig.model().MoveBlock(i, 1, DropZone::Into);
    }
    rig.model().Size();
    rig.model().Draw();
    QApplication::processEvents();
    const auto editors = rig.glist()->findChildren<FilterEditor*>();
    ASSERT_EQ(editors.size(), names.size());
    for (FilterEditor* e : editors) {
        SCOPED_TRACE(e->filter().Filter());
        ASSERT_NE(e->panel(), nullptr);
        EXPECT_GE(e->panel()->width(), e->panel()->minimumSizeHint().width());
        EXPECT_LE(e->geometry().right(), rig.glist()->width());
    }
}

TEST(FilterDeckWindow, CommandAreaCaptionsAndTips) {
    DeckRig rig;
    struct Button {
        QToolButton* b;
        const char* caption;
        const char* tip;
    };
    const Button buttons[] = {
        {rig.w.Gcmd(0), "&Add", ""},
        {rig.w.Gcmd(1), "&Del", ""},
        {rig.w.zcAny(0), "|->", "Buildbase (like in main window)"},
        {rig.w.cApply(0), "&Apply", "Applies the Filter-Rules"},
        {rig.w.cApply(1), "&Reset", "Reset to originally List - a kind of Undo"},
        {rig.w.cCfg(0), "&Save", "Save Filter-Rules as your Default"},
        {rig.w.cCfg(1), "R&ead", "Read your Default Filter-Rules"},
    };
    for (const Button& b : buttons) {
        EXPECT_EQ(b.b->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.b->toolTip(), QString::fromUtf8(b.tip));
    }
    QStringList items;
    // A separator has no text of its own, so "-" marks its place and the check covers the position
    // of the line between the group and the filters.
    for (QAction* a : rig.w.addMenu()->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{"&Group", "-", "Cleanup", "File Type", "Find (and Replace)",
                                  "OneWildcard*", "Pre- and Suf-fix"}));
    EXPECT_EQ(rig.w.addMenu()->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));

    // zcAny(0) builds the BASE in the main window.
    QTest::mouseClick(rig.w.zcAny(0), Qt::LeftButton);
    EXPECT_EQ(rig.owner.commands, std::vector<int>{2001});
}

// In the text from describe each entry starts with its level, then G for a group or F for a
// filter, its caption and the e and c flags. After the flags a filter has its settings in braces,
// which is why the first check stops at the opening brace.
TEST(FilterDeckWindow, AddingPutsEachFilterWithItsEditorUnderItsRow) {
    DeckRig rig;
    rig.add("&Group");
    rig.add("Find (and Replace)");
    rig.add("Cleanup");
    const std::string d = describe(rig.pad);
    EXPECT_TRUE(startsWith(d,
                           "sel=3 | 0 G 'Group 1' e1 c0 | 0 F 'Find (and Replace)' "
                           "Find (and Replace) e1 c0 {"))
        << d;
    EXPECT_NE(d.find("} | 0 F 'Cleanup' Cleanup e1 c0 {"), std::string::npos) << d;
    EXPECT_EQ(editorCount(rig), 2);
    for (int i : {2, 3}) {
        QWidget* e = rig.w.editor(i);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->isVisible());
        // An entry's own row is 20 pixels high and the editor starts right below it. One more
        // pixel under the editor belongs to the entry, so its full height is 20 + editor + 1.
        EXPECT_EQ(e->geometry(),
                  QRect(0, rig.model().top(i) + 20, rig.glist()->width(), e->height()));
        EXPECT_EQ(rig.model().entryHeight(i), 20 + e->height() + 1);
    }
    EXPECT_EQ(rig.glist()->height(), rig.model().height());
    EXPECT_EQ(rig.w.editor(1), nullptr);  // a group has no editor
    // Ctrl+G adds a group too.
    QApplication::setActiveWindow(&rig.w);
    // The shortcut works only in the active window. The new group is entry 4 but is called "Group
    // 2", as the number in the caption counts groups and not entries.
    QTest::keyClick(&rig.w, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(rig.model().caption(4), "Group 2");
}

TEST(FilterDeckWindow, NestingByDropAndByAddingInsideAGroup) {
    DeckRig rig;
    rig.add("&Group");
    rig.add("Cleanup");
    // The arguments are the entry to drag, the entry to drop it on and the distance from that
    // entry's top. In a row of 20 pixels, 10 is the middle band, which means "into" for a group.
    rig.drag(2, 1, 10);  // the filter onto the group's middle band
    EXPECT_EQ(rig.model().level(2), 1);
    // Each level indents an editor by 15 pixels and takes the same 15 from its width, so its right
    // edge stays in line with the others.
    EXPECT_EQ(rig.w.editor(2)->x(), 15);
    EXPECT_EQ(rig.w.editor(2)->width(), rig.glist()->width() - 15);
    rig.add("File Type");  // after the selected filter, in its group
    EXPECT_EQ(rig.model().level(3), 1);
    EXPECT_EQ(rig.model().caption(3), "File Type");

    // Collapsing the group hides its filters' editors and moves the selection up.
    rig.click(rig.expander(1));
    EXPECT_TRUE(rig.model().collapsed(1));
    EXPECT_FALSE(rig.w.editor(2)->isVisible());
    EXPECT_FALSE(rig.w.editor(3)->isVisible());
    // The selected filter, entry 3, has just been hidden, so the selection goes to the group that
    // hides it. The list shrinks to that one row of 20 pixels.
    EXPECT_EQ(rig.model().EntryIndex(), 1);
    EXPECT_EQ(rig.glist()->height(), 20);
    // A filter added while a filter inside the collapsed group is selected
    // opens the group.
    rig.model().setEntryIndex(3);
    rig.add("OneWildcard*");
    EXPECT_FALSE(rig.model().collapsed(1));
    EXPECT_EQ(rig.model().level(4), 1);
    EXPECT_TRUE(rig.w.editor(4)->isVisible());
}

TEST(FilterDeckWindow, RenamingByDoubleClickOnTheCaption) {
    DeckRig rig;
    rig.add("Find (and Replace)");
    QLineEdit* box = rig.glist()->renameBox();
    // Not from the expander or the image.
    QTest::mouseDClick(rig.glist(), Qt::LeftButton, Qt::NoModifier, {45, 10});
    EXPECT_FALSE(box->isVisible());

    struct Case {
        const char* typed;
        Qt::Key end;
        const char* caption;
    };
    // The cases run in this order on the same entry, so each expected caption is also the starting
    // point of the next case. Escape throws "other" away, and blanks around a name are trimmed.
    const Case cases[] = {
        {"no thumbs", Qt::Key_Return, "no thumbs"},
        {"   ", Qt::Key_Return, "no thumbs"},  // blank keeps the caption
        {"other", Qt::Key_Escape, "no thumbs"},
        {"  spaced  ", Qt::Key_Return, "spaced"},
    };
    for (const Case& c : cases) {
        QTest::mouseDClick(rig.glist(), Qt::LeftButton, Qt::NoModifier, rig.caption(1));
        ASSERT_TRUE(box->isVisible()) << c.typed;
        // The whole caption is selected when the box opens, so the typed text replaces it and is
        // not appended.
        EXPECT_EQ(box->selectedText(), Q(rig.model().caption(1)));
        EXPECT_EQ(box->maxLength(), 100);
        EXPECT_GE(box->width(), 30);
        EXPECT_LE(box->geometry().right(), rig.glist()->width() - 2);
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        QTest::keyClick(box, c.end);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(rig.model().caption(1), c.caption);
    }
    // Typing widens the box.
    QTest::mouseDClick(rig.glist(), Qt::LeftButton, Qt::NoModifier, rig.caption(1));
    QTest::keyClicks(box, "x");
    // The first "x" replaces the selected caption, so this is the width for one character, and the
    // twelve that follow have to make the box wider.
    const int narrow = box->width();
    QTest::keyClicks(box, "xxxxxxxxxxxx");
    EXPECT_GT(box->width(), narrow);
    QTest::keyClick(box, Qt::Key_Escape);
    // A press elsewhere commits the open box first.
    rig.add("&Group");
    // The box belongs to entry 1 while the press lands on entry 2. The text has to be stored
    // before the selection changes, or it would end up on the wrong caption.
    QTest::mouseDClick(rig.glist(), Qt::LeftButton, Qt::NoModifier, rig.caption(1));
    QTest::keyClicks(box, "kept");
    rig.click(rig.caption(2));
    EXPECT_EQ(rig.model().caption(1), "kept");
    EXPECT_EQ(rig.model().EntryIndex(), 2);
}

// The dragged block is a group together with its filter. The hover states are checked one after
// the other with the button held down, then the pointer returns to the middle of Group 1 for the
// drop.
TEST(FilterDeckWindow, DraggingShowsTheFocusLineAndMarkerThenMovesTheBlock) {
    DeckRig rig;
    rig.add("&Group");
    rig.add("&Group");
    rig.add("Cleanup");
    rig.drag(3, 2, 10);  // Cleanup into Group 2
    ASSERT_EQ(rig.model().level(3), 1);
    Glist* g = rig.glist();

    // Group 2 with its filter, held over the middle of Group 1.
    const QImage before = g->grab().toImage();
    const QPoint start = rig.caption(2);
    const QPoint over(start.x() + 20, rig.model().top(1) + 10);
    QTest::mousePress(g, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(g, over);
    EXPECT_EQ(g->dragSource(), 2);
    EXPECT_EQ(g->dropTarget(), 1);
    EXPECT_EQ(g->dropZone(), DropZone::Into);
    EXPECT_EQ(g->focusLineY(), over.y());
    EXPECT_EQ(g->cursor().shape(), Qt::DragMoveCursor);
    // The focus line inverts the pixels beneath it.
    const QImage during = g->grab().toImage();
    // One pixel near the left edge on the height of the pointer is compared before and during the
    // drag. Inverting turns a channel value of 255 into 0 and 0 into 255.
    const QRgb was = before.pixel(5, over.y()), now = during.pixel(5, over.y());
    EXPECT_EQ(qRed(now), 255 - qRed(was));
    EXPECT_EQ(qGreen(now), 255 - qGreen(was));
    // Over its own block there is no target; the top band is "before".
    QTest::mouseMove(g, {start.x(), rig.model().top(3) + 10});
    EXPECT_EQ(g->dropZone(), DropZone::None);
    QTest::mouseMove(g, {start.x(), rig.model().top(1) + 3});
    EXPECT_EQ(g->dropZone(), DropZone::Before);
    // The release acts on the last zone hovered, so the pointer has to go back to the middle band
    // after the look at "before".
    QTest::mouseMove(g, over);
    QTest::mouseRelease(g, Qt::LeftButton, Qt::NoModifier, over);
    // Entries count from 1, which leaves 0 free to mean that nothing is being dragged.
    EXPECT_EQ(g->dragSource(), 0);
    EXPECT_NE(g->cursor().shape(), Qt::DragMoveCursor);
    // The filter went along with its group: Group 2 is now on level 1 and Cleanup on level 2,
    // which indents its editor by 2 * 15 = 30 pixels. The selection stays on the moved group.
    EXPECT_TRUE(startsWith(describe(rig.pad),
                           "sel=2 | 0 G 'Group 1' e1 c0 | 1 G 'Group 2' e1 c0 | 2 F 'Cleanup'"))
        << describe(rig.pad);
    EXPECT_EQ(rig.w.editor(3)->x(), 30);

    // The middle band of a filter's row takes no drop.
    rig.model().setEntryIndex(0);
    rig.add("&Group");
    rig.drag(4, 3, 10);
    EXPECT_EQ(rig.model().level(4), 0);
    EXPECT_EQ(rig.model().caption(4), "Group 3");
    // Below the filter's row, over its open editor, is "after" it.
    rig.drag(4, 3, 40);
    EXPECT_EQ(rig.model().caption(4), "Group 3");
    EXPECT_EQ(rig.model().level(4), 2);
}

// The pad ends up as Cleanup, then Group 1 holding File Type, OneWildcard* and a second Cleanup.
// The last two land in the group without a drag because a new filter follows the selected one on
// its level.
TEST(FilterDeckWindow, DeletingAsksWithTheNumberOfSubitems) {
    DeckRig rig;
    rig.add("Cleanup");
    rig.add("&Group");
    rig.add("File Type");
    rig.drag(3, 2, 10);       // into the group
    rig.add("OneWildcard*");  // after it, in the group
    rig.add("Cleanup");
    ASSERT_EQ(rig.model().EntrySubentriesCount(2), 3);
    rig.click(rig.caption(2));
    ASSERT_EQ(rig.model().EntryIndex(), 2);
    // Five entries but four editors, since the group has none.
    ASSERT_EQ(editorCount(rig), 4);

    rig.host.answers = {MsgResult::Cancel};
    QTest::mouseClick(rig.w.Gcmd(1), Qt::LeftButton);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    const MsgBox& q = rig.host.messages[0];
    EXPECT_EQ(q.text, "Delete 'Group 1' with its 3 Subitem(s) ? This can not be undone.");
    EXPECT_EQ(q.title, "FilterDeck");
    EXPECT_EQ(q.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(q.icon, MsgIcon::Question);
    EXPECT_EQ(rig.model().EntryCount(), 5);

    rig.host.answers = {MsgResult::Ok};
    QTest::mouseClick(rig.w.Gcmd(1), Qt::LeftButton);
    // The group goes with its three filters, 5 - 4 = 1, and their editors go with them. The old
    // selection, entry 2, no longer exists, so the last remaining entry is selected.
    EXPECT_EQ(rig.model().EntryCount(), 1);
    EXPECT_EQ(editorCount(rig), 1);
    EXPECT_EQ(rig.model().EntryIndex(), 1);  // the new last entry
    EXPECT_EQ(rig.glist()->height(), rig.model().height());
}

// Switching the group off leaves the filter's own check mark alone and shows it greyed as state 2.
// Switching it on again returns the filter to state 1 without the user touching it.
TEST(FilterDeckWindow, AFilterInADisabledGroupGreysAndDoesNotRun) {
    DeckRig rig;
    rig.add("&Group");
    rig.add("Find (and Replace)");
    rig.drag(2, 1, 10);
    setFind(rig.filter(2), "keep", FindAction::Match);
    rig.env.list.assign({"a", "keep"});

    // A strip at the left of the filter's row, kept as an image. Comparing it later shows that the
    // greyed state is really painted and is fully undone afterwards.
    const QImage on = rig.glist()->grab(QRect(0, rig.model().top(2), 18, 20)).toImage();
    rig.click(rig.checkBox(1));
    EXPECT_FALSE(rig.model().enabled(1));
    EXPECT_EQ(rig.model().checked(2), 2);
    EXPECT_NE(rig.glist()->grab(QRect(0, rig.model().top(2), 18, 20)).toImage(), on);
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    // Apply still runs, but the one filter sits in a switched off group and is skipped, so "a"
    // stays although it does not match "keep".
    EXPECT_EQ(rig.env.list.rows(), (Rows{"a", "keep"}));

    rig.click(rig.checkBox(1));
    EXPECT_EQ(rig.model().checked(2), 1);
    EXPECT_EQ(rig.glist()->grab(QRect(0, rig.model().top(2), 18, 20)).toImage(), on);
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    EXPECT_EQ(rig.env.list.rows(), Rows{"keep"});
}

// Stop is pressed from inside the running Apply, through the host's yield callback. The File Type
// filter behind the first one has no category checked and would empty the list, so the rows left
// at the end also show that the stop ended the whole chain.
TEST(FilterDeckWindow, ApplyTurnsIntoStopAndStopEndsAfterSomeRows) {
    DeckRig rig;
    rig.add("Find (and Replace)");
    setFind(rig.filter(1), "keep", FindAction::Match);
    rig.add("File Type");  // would remove every link
    rig.env.list.assign({"a", "keep1", "b", "c", "keep2", "d"});
    rig.env.state = kStateReady;
    rig.w.stateApplied(kStateReady);

    int yields = 0;
    bool during = false;
    rig.host.onYield = [&] {
        // The count rises on each call and equals 4 once, so Stop is pressed a single time even if
        // the host yields again while the click is being handled.
        if (++yields != 4) return;  // before the fourth row
        during = true;
        EXPECT_EQ(rig.w.cApply(0)->text(), QStringLiteral("&Stop"));
        EXPECT_TRUE(rig.w.cApply(0)->isEnabled());
        EXPECT_FALSE(rig.w.cApply(1)->isEnabled());
        EXPECT_FALSE(rig.glist()->isEnabled());
        EXPECT_FALSE(rig.w.editor(1)->isEnabled());
        rig.host.answers = {MsgResult::Yes};
        QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    };
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    EXPECT_TRUE(during);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].text, "Do you want to stop applying the filter(s) ?");
    // Three rows were looked at before the stop: "a" and "b" were removed and "keep1" stayed. The
    // rest was not reached and stays as it was, including "c" and "d", which do not match.
    EXPECT_EQ(rig.env.list.rows(), (Rows{"keep1", "c", "keep2", "d"}));
    EXPECT_EQ(rig.env.state, kStateIdle);
    EXPECT_EQ(rig.w.cApply(0)->text(), QStringLiteral("&Apply"));
    EXPECT_TRUE(rig.w.cApply(1)->isEnabled());
    EXPECT_TRUE(rig.glist()->isEnabled());
    EXPECT_TRUE(rig.w.editor(1)->isEnabled());
}

TEST(FilterDeckWindow, ResetAfterTwoAppliesBringsBackTheListOfTheGet) {
    DeckRig rig;
    rig.env.list.assign({"a.zip", "b.jpg", "c.html"});
    // Takes the copy that Reset goes back to. It has to be taken before the first Apply, and the
    // applies that follow do not replace it.
    rig.pad.SetResetList();
    rig.add("Find (and Replace)");
    auto* panel = &rig.panel<FindReplacePanel>(1);
    QTest::keyClicks(panel->fFRtxtFind(0), ".zip");
    QTest::mouseClick(panel->fFRoptReplace(1), Qt::LeftButton);  // cut
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    // Cut takes the text out of the links that have it and leaves the others in the list, unlike
    // match, which removes links without the text.
    EXPECT_EQ(rig.env.list.rows(), (Rows{"a", "b.jpg", "c.html"}));
    panel->fFRtxtFind(0)->selectAll();
    QTest::keyClicks(panel->fFRtxtFind(0), "b");
    QTest::mouseClick(panel->fFRoptReplace(0), Qt::LeftButton);  // match
    QTest::mouseClick(rig.w.cApply(0), Qt::LeftButton);
    // Match works on the result of the first Apply: "a" and "c.html" contain no "b" and are
    // removed. Reset must therefore go back two steps, past the list with the shortened "a".
    EXPECT_EQ(rig.env.list.rows(), Rows{"b.jpg"});

    QTest::mouseClick(rig.w.cApply(1), Qt::LeftButton);
    EXPECT_EQ(rig.env.list.rows(), (Rows{"a.zip", "b.jpg", "c.html"}));
    EXPECT_EQ(rig.w.focusWidget(), rig.w.cApply(1));
}

// The pad is given nesting, a collapsed filter, a new caption, panel settings and a selection, so
// that each of these has to survive the file. Comparing the descriptions from before and after
// covers them together.
TEST(FilterDeckWindow, ClosingAndOpeningRestoresThePadFromTheDefaultFile) {
    DeckRig rig;
    rig.add("&Group");
    rig.add("File Type");
    rig.drag(2, 1, 10);
    rig.panel<FileTypePanel>(2).fFTlist()->item(4)->setCheckState(Qt::Checked);  // image
    rig.add("Find (and Replace)");
    QTest::keyClicks(rig.panel<FindReplacePanel>(3).fFRtxtFind(0), "thumb/");
    QTest::mouseDClick(rig.glist(), Qt::LeftButton, Qt::NoModifier, rig.caption(3));
    QTest::keyClicks(rig.glist()->renameBox(), "no thumbs");
    QTest::keyClick(rig.glist()->renameBox(), Qt::Key_Return);
    rig.click(rig.expander(2));  // the File Type filter collapsed
    rig.click(rig.caption(1));
    const std::string before = describe(rig.pad);
    // Makes sure that the rename reached the description; if it had not, the later comparison
    // could succeed without covering the caption.
    ASSERT_NE(before.find("'no thumbs' Find (and Replace) e1 c0"), std::string::npos) << before;

    rig.w.close();
    EXPECT_FALSE(rig.w.isVisible());
    EXPECT_FALSE(rig.pad.FilterDeckLoaded());
    // Closing writes the default file and then empties the pad, so whatever shows after opening
    // again can only have come from that file.
    EXPECT_EQ(rig.model().EntryCount(), 0);
    EXPECT_EQ(editorCount(rig), 0);
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "default.fdk"));

    rig.w.showWindow();
    QApplication::processEvents();
    EXPECT_EQ(describe(rig.pad), before);
    // The panels are fetched anew through the rig, because the ones from before the closing were
    // destroyed with their editors.
    EXPECT_EQ(rig.panel<FindReplacePanel>(3).fFRtxtFind(0)->text(), QStringLiteral("thumb/"));
    EXPECT_EQ(rig.panel<FileTypePanel>(2).fFTlist()->item(4)->checkState(), Qt::Checked);
    EXPECT_FALSE(rig.w.editor(2)->isVisible());
    EXPECT_TRUE(rig.host.messages.empty());

    // Read replaces the document with the file as saved.
    rig.add("Cleanup");
    QTest::mouseClick(rig.w.cCfg(1), Qt::LeftButton);
    // The Cleanup filter added after opening is gone again: reading replaces the entries and does
    // not merge with them.
    EXPECT_EQ(describe(rig.pad), before);
    EXPECT_TRUE(rig.w.cCfg(1)->isEnabled());
}

// A second pad and window are built by hand because the path must lead into a directory that does
// not exist. The rig stays closed and lends its host, settings and owner, so the messages arrive
// in rig.host.
TEST(FilterDeckWindow, ASaveThatFailsSaysWhereAndWhy) {
    test::TempDir dir;
    DeckRig rig(false);
    FilterPad pad(rig.host, rig.settings, rig.env, rig.progress, dir / "missing/default.fdk");
    frmRefineNew w(pad, rig.settings, rig.owner);
    w.showWindow();
    pad.AddGroup();
    QTest::mouseClick(w.cCfg(0), Qt::LeftButton);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].text, "The FilterDeck could not be saved to " + dir.path() +
                                             "missing/default.fdk: No such file or directory");
    EXPECT_EQ(rig.host.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(rig.host.messages[0].title, "FilterDeck");
    w.close();
    // Closing saves once more and fails once more, which gives the second message. The failure
    // does not keep the window open, and the pad is unloaded all the same.
    EXPECT_EQ(rig.host.messages.size(), 2u);
    EXPECT_FALSE(pad.FilterDeckLoaded());
}

// Closing empties the pad, which would take the filters away while Apply is still going through
// them. The attempt is made from the yield callback, in the middle of a run, and the entry must
// still be there afterwards.
TEST(FilterDeckWindow, ClosingWhileFiltersRunIsRefused) {
    DeckRig rig;
    rig.add("Cleanup");
    rig.env.list.assign({"a", "b"});
    bool refused = false;
    rig.host.onYield = [&] {
        if (refused) return;
        rig.w.close();
        // True only if the window is still visible and the pad still loaded after close(). Once
        // that is seen, later yields do not try again.
        refused = rig.w.isVisible() && rig.pad.FilterDeckLoaded();
    };
    rig.w.DoApply();
    EXPECT_TRUE(refused);
    EXPECT_EQ(rig.model().EntryCount(), 1);
}

TEST(FilterDeckWindow, F8TogglesAndOtherKeysGoToTheMainWindowFirst) {
    DeckRig rig;
    rig.add("Find (and Replace)");
    QLineEdit* find = rig.panel<FindReplacePanel>(1).fFRtxtFind(0);
    find->setFocus();
    QTest::keyClick(find, Qt::Key_F8);
    EXPECT_EQ(rig.owner.toggles, 1);
    QTest::keyClick(find, Qt::Key_F8, Qt::ShiftModifier);
    // F8 together with Shift is not the toggle key, so the count stays at 1 and the key is passed
    // on like the others. The plain F8 is handled by the window itself and is missing from the
    // owner's list below.
    EXPECT_EQ(rig.owner.toggles, 1);
    QTest::keyClick(find, Qt::Key_X);
    // Seen once by the main window (Shift's own press too), and still typed
    // into the box.
    EXPECT_EQ(rig.owner.keys, (std::vector<int>{Qt::Key_Shift, Qt::Key_F8, Qt::Key_X}));
    EXPECT_EQ(find->text(), QStringLiteral("x"));
}

TEST(FilterDeckWindow, TheScrollBarFollowsTheListAndTheCommandAreaStaysBelow) {
    DeckRig rig;
    rig.w.resize(220, 300);
    QApplication::processEvents();
    QScrollBar* bar = rig.w.scrollBar();
    EXPECT_FALSE(bar->isEnabled());
    for (int i = 0; i < 4; ++i) rig.add("File Type");
    const int view = rig.w.listContainer()->height();
    EXPECT_EQ(bar->height(), view);
    // The range is the part of the list that does not fit the view, so at the maximum the end of
    // the list meets the bottom of the view.
    EXPECT_EQ(bar->maximum(), rig.glist()->height() - view);
    EXPECT_EQ(bar->pageStep(), view);
    EXPECT_TRUE(bar->isEnabled());
    // The newest filter was brought into view.
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(30);
    // The list is one tall widget that moves behind its container, so a bar value of 30 puts its
    // top at -30.
    EXPECT_EQ(rig.glist()->y(), -30);

    // The command area keeps its height at the bottom across the full width;
    // the list takes the width left of the scroll bar.
    const int commands = rig.w.commandArea()->height();
    rig.w.resize(320, 500);
    QApplication::processEvents();
    EXPECT_EQ(rig.w.commandArea()->height(), commands);
    // bottom() and right() name the last pixel inside, hence height() - 1 here and 319 for a width
    // of 320 below.
    EXPECT_EQ(rig.w.commandArea()->geometry().bottom(), rig.w.height() - 1);
    EXPECT_EQ(rig.w.commandArea()->width(), 320);
    EXPECT_EQ(rig.glist()->width(), 320 - bar->width());
    EXPECT_EQ(bar->geometry().right(), 319);
    EXPECT_EQ(rig.w.editor(1)->width(), rig.glist()->width());
    // After the resize the list may fit the view completely; the range then stops at 0 and does
    // not turn negative.
    EXPECT_EQ(bar->maximum(), std::max(0, rig.glist()->height() - rig.w.listContainer()->height()));
}

}  // namespace
}  // namespace tv
