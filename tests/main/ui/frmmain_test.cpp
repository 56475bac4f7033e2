// The main window driven through its widgets: Get and its outcomes, add mode
// with Ctrl, the controls enabled per State, every TvCommand number, the List
// menu's enabling, drag move, the clipboard monitor, the status strip's
// drawing, the close sequence, Terminate, the command line and the list's
// focus frame.
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "core/strutil.h"
#include "download/downloadprogress.h"
#include "download/overwrite.h"
#include "support/window_support.h"

namespace tv::uitest {
namespace {

// Runs a whole Get against the test server through the widgets: typing fills the address box,
// clickGet presses the button, and the three links of the page end up in the model behind the list
// view. The State must come back to Ready, which is what enables the Get button again.
TEST_F(WindowTest, GetOfALoopbackPageFillsTheListAndEndsReady) {
    typeAddress(server->url("/links.html"));
    // Typing alone marks the address as in use; as long as that mark stands, the clipboard monitor
    // may not overwrite the box.
    EXPECT_TRUE(c->addressInUse());
    clickGet();
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(viewRows(), 3);
    EXPECT_EQ(w->listModel()->data(w->listModel()->index(0), Qt::DisplayRole).toString(),
              QStringLiteral("a.html"));
    EXPECT_EQ(status(), "Ready (3 Links)");
    EXPECT_TRUE(w->cGo()->isEnabled());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(w->txtUrl()->count(), 1);  // the address went into the history

    // Enter in the address box runs the same Get.
    c->links().clear();
    // The keys reach the combo box, as they do from a real keyboard.
    QTest::keyClick(w->txtUrl(), Qt::Key_Return);
    // The list was emptied just before, so three rows can only come from a second fetch started by
    // the Return key.
    EXPECT_EQ(viewRows(), 3);
}

// A fresh start builds the BASE from each page a Get reads: after a Get of
// one server and then of another, the relative rows resolve against the
// second page, and Start fetches them from its server.
TEST_F(WindowTest, AGetOfAnotherSiteTakesThatPagesBase) {
    test::PageServer other;
    other.add("/b/page.html", "text/html", "<a href=\"one.zip\">1</a> <a href=\"two.zip\">2</a>");
    other.add("/b/one.zip", "application/zip", "one");
    other.add("/b/two.zip", "application/zip", "two");
    const std::string folder = dir / "dl/";
    std::filesystem::create_directories(folder);
    store.values.savedir = folder;

    typeAddress(server->url("/links.html"));
    clickGet();
    EXPECT_EQ(w->txtUrlBase()->text().toStdString(), server->url("/"));
    typeAddress(other.url("/b/page.html"));
    clickGet();
    EXPECT_EQ(rows(), (std::vector<std::string>{"one.zip", "two.zip"}));
    EXPECT_EQ(w->txtUrlBase()->text().toStdString(), other.url("/b/"));

    w->zcAny(ZcAny::StartDownload)->click();
    EXPECT_EQ(status(), "download finished. 0 error(s)");
    EXPECT_EQ(test::readBytes(folder + "one.zip"), "one");
    EXPECT_EQ(test::readBytes(folder + "two.zip"), "two");
    EXPECT_EQ(other.requests(), 3);
    EXPECT_TRUE(host.messages.empty());
}

// Relative rows and an empty BASE: Start says so in a box and the log before
// any request, and the run does not start; with a BASE it does.
TEST_F(WindowTest, StartWithRelativeRowsAndNoBaseSaysSoAndRequestsNothing) {
    const std::string folder = dir / "dl/";
    std::filesystem::create_directories(folder);
    store.values.savedir = folder;
    c->links().assign({server->url("/data.bin"), "a.html", "links.html"});
    c->setState(kStateReady);
    ASSERT_TRUE(w->txtUrlBase()->text().isEmpty());
    const int before = server->requests();

    w->zcAny(ZcAny::StartDownload)->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "2 rows are relative and there is no BASE");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(c->log().text(), "2 rows are relative and there is no BASE\r\n");
    EXPECT_EQ(server->requests(), before);
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(status(), "Ready (3 Links)");
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    QTest::keyClicks(w->txtUrlBase(), Q(server->url("/")));
    w->zcAny(ZcAny::StartDownload)->click();
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(status(), "download finished. 1 error(s)");  // a.html is not served
    EXPECT_EQ(server->requests(), before + 2);
    EXPECT_TRUE(std::filesystem::exists(folder + "links.html"));
}

// Add mode lasts from the press of Ctrl to its release, and the Get button's caption shows it. The
// row "mine" tells adding from replacing: adding keeps it in front of the three fetched links,
// replacing drops it.
TEST_F(WindowTest, HoldingCtrlMakesGetAdd) {
    c->links().append("mine");
    QLineEdit* edit = w->txtUrl()->lineEdit();
    typeAddress(server->url("/links.html"));
    QTest::keyPress(edit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(w->cGo()->text(), QStringLiteral("A&dd"));
    clickGet();
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"mine", "a.html", "b.html", "http://other.example/c"}));
    QTest::keyRelease(edit, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(w->cGo()->text(), QStringLiteral("&Get"));
    // Were add mode still on, "mine" would survive and the list would hold at least four rows;
    // three prove that the release ended it.
    clickGet();  // replaces again
    EXPECT_EQ(viewRows(), 3);

    // The Ctrl key's press with or without its own modifier counts; with
    // Shift held as well it does not.
    struct Press {
        Qt::KeyboardModifiers mods;
        const char* caption;
    };
    // Each press is sent as a ready-made event so that its modifiers are just those of the case.
    // QTest would press the modifier keys itself first and so change the caption before the event
    // under test.
    for (const Press& p : {Press{Qt::NoModifier, "A&dd"}, Press{Qt::ControlModifier, "A&dd"},
                           Press{Qt::ShiftModifier | Qt::ControlModifier, "&Get"}}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, p.mods);
        QApplication::sendEvent(w->ListLinks(), &press);
        EXPECT_EQ(w->cGo()->text(), QString::fromUtf8(p.caption)) << p.mods;
        // The release puts the caption back to "&Get", so the next case cannot pass on what the
        // last one left behind.
        QTest::keyRelease(w->ListLinks(), Qt::Key_Control, Qt::NoModifier);
    }
}

// The question comes up on each Get of the address. After No the list stays empty, yet the State
// is Ready and not Idle; after Yes the same content is searched for links all the same and gives
// three.
TEST_F(WindowTest, NonHtmlPageIsQuestionedAndBothAnswersWork) {
    typeAddress(server->url("/data.bin"));
    host.answers = {MsgResult::No};
    clickGet();
    ASSERT_EQ(host.messages.size(), 1u);
    // Compares the first line only: 35 characters plus CR LF make 37. The text after it may change
    // without breaking the test.
    EXPECT_EQ(host.messages[0].text.substr(0, 37), "This file does not seem to be HTML!\r\n");
    EXPECT_EQ(viewRows(), 0);
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(status(), "Ready (0 Links)");

    host.answers = {MsgResult::Yes};
    clickGet();
    EXPECT_EQ(viewRows(), 3);
    EXPECT_EQ(c->State(), kStateReady);
}

// Two failures that both end in Idle. A page without links was still loaded, so its source is put
// into the source view, while a connection that cannot be opened brings only the error message.
TEST_F(WindowTest, PageWithoutLinksAndAnOpenErrorEndIdleWithTheirMessages) {
    typeAddress(server->url("/nolinks.html"));
    clickGet();
    EXPECT_EQ(host.lastText(), "Error: no links/references on page were found.");
    EXPECT_EQ(c->State(), kStateIdle);
    EXPECT_EQ(w->TextHtml()->toPlainText(), QStringLiteral("<html><body>no links</body></html>"));

    typeAddress("http://127.0.0.1:" + std::to_string(test::closedPort()) + "/");
    clickGet();
    EXPECT_EQ(c->State(), kStateIdle);
    // The expected text is built from the controller's own network error, because its wording can
    // differ from system to system.
    EXPECT_EQ(host.lastText(), "Error: " + c->net().NetError());
    EXPECT_EQ(host.messages.back().title, kMainCaption);
}

TEST_F(WindowTest, ControlsEnabledPerState) {
    // Columns: States 0..9; '1' enabled.
    struct Row {
        const char* control;
        const char* states;
    };
    // Each string is indexed by State, so "1010010000" means enabled in States 0, 2 and 5, and
    // "0001000000" in State 3 alone. A new State needs one more digit in every row as well as a
    // higher loop limit.
    const Row table[] = {
        {"zcAny(2)", "1010010000"}, {"zcAny(3)", "0001000000"},  {"zcAny(4)", "0001110000"},
        {"dirText", "1010000011"},  {"dirSelect", "1010000011"}, {"zcAny(0)", "1110000000"},
        {"zcAny(5)", "1110000000"}, {"zcAny(6)", "1110000000"},  {"cGo", "1010000000"},
        {"zcAny(7)", "1010000000"},
    };
    // The States are entered one after the other without a reset in between, so each must switch
    // off what the one before it had on: zcAny(4), for instance, is on in 3, 4 and 5 and has to be
    // off again in 6.
    for (int s = 0; s <= 9; ++s) {
        c->setState(s);
        for (const Row& r : table) {
            QWidget* widget = w->findChild<QWidget*>(QString::fromUtf8(r.control));
            ASSERT_NE(widget, nullptr) << r.control;
            EXPECT_EQ(widget->isEnabled(), r.states[s] == '1') << r.control << " in State " << s;
        }
    }
    // The filter pad's own buttons and the generator's.
    for (int s = 0; s <= 9; ++s) {
        // These rules are asked for directly, with no pad or generator window needed. The pad's
        // apply button stays enabled in State 8 because it is the Stop button there; disabling it
        // would leave no way to stop from the pad.
        EXPECT_EQ(ControlEnabled(StateControl::StartDownload, s), s == 0 || s == 2 || s == 5);
        EXPECT_EQ(ControlEnabled(StateControl::ApplyFilters, s), s == 0 || s == 2);
        EXPECT_EQ(ControlEnabled(StateControl::PadApply, s), s == 0 || s == 2 || s == 8);
        EXPECT_EQ(ControlEnabled(StateControl::PadReset, s), s == 0 || s == 2);
        EXPECT_EQ(ControlEnabled(StateControl::GeneratorApply, s), s == 0 || s == 2 || s == 9);
        EXPECT_EQ(PadApplyCaption(s), s == 8 ? "&Stop" : "&Apply");
    }
    // State 0 also restores the Get caption.
    c->ctrlPressed();
    // The Ctrl press just before has turned the caption to "A&dd" with no release to follow, so it
    // is the change to State 0 that must bring "&Get" back.
    c->setState(kStateIdle);
    EXPECT_EQ(w->cGo()->text(), QStringLiteral("&Get"));
}

TEST_F(WindowTest, EveryCommandNumber) {
    // One run of a command: the list, the selection and the clipboard are set up, the command
    // number is sent, and then the list and the clipboard are compared. Checking the clipboard in
    // every case also shows that commands which merely read it leave its bytes alone.
    struct Case {
        int command;
        std::vector<std::string> before;
        // Index of the selected row from 0, or -1 for no selection.
        int selected;
        std::string clipboard;
        std::vector<std::string> after;
        std::string clipboardAfter;
    };
    const std::vector<std::string> abc = {"a", "b", "c"};
    store.values.Refiner_AutoShow = false;
    c->setBase("http://h/d/");
    // Rules the rows show: 1000 without a selection empties the clipboard; pasted text loses its
    // outer spaces in the list ("  new " becomes "new") but not on the clipboard; a pasted row
    // already present in other letter case is dropped ("B" next to "b"); empty lines give no row.
    // Sorting with 1011 goes by byte value, so "B" comes before "a" and "b", and it keeps both "b"
    // and "B".
    const Case cases[] = {
        {1000, abc, 1, "", abc, "b"},
        {1000, abc, -1, "x", abc, ""},
        {1001, abc, 2, "", abc, "http://h/d/c"},
        {1002, abc, -1, "  new ", {"a", "b", "c", "new"}, "  new "},
        {1002, abc, -1, "B", abc, "B"},
        {1003, abc, 0, "", {"b", "c"}, "a"},
        {1004, abc, 2, "", {"a", "b"}, ""},
        {1004, abc, -1, "", abc, ""},
        {1005, abc, -1, "", abc, "a\nb\nc"},  // the desktop's line ends
        {1006, {"a"}, -1, "A\r\nx\r\n", {"a", "x"}, "A\r\nx\r\n"},
        // Every kind of line end ends a row of a pasted list.
        {1006, {"a"}, -1, "A\nx\n", {"a", "x"}, "A\nx\n"},
        {1006, {}, -1, "p\rq\r\nr\n\ns", {"p", "q", "r", "s"}, "p\rq\r\nr\n\ns"},
        {1007, abc, -1, "p\r\nq", {"p", "q"}, "p\r\nq"},
        {1007, abc, -1, "p\nq\nr", {"p", "q", "r"}, "p\nq\nr"},
        {1008, abc, -1, "", {}, "a\nb\nc"},
        {1009, abc, -1, "", {}, ""},
        {1010, {"a"}, -1, "m", {"a", "m"}, "m"},
        {1010, {"a"}, -1, "m\r\nn", {"a", "m", "n"}, "m\r\nn"},
        // Paste takes any line end for a list: an address copied with its LF
        // is one row without it.
        {1010, {"a"}, -1, "m\nn", {"a", "m", "n"}, "m\nn"},
        {1010, {"a"}, -1, "m\rn", {"a", "m", "n"}, "m\rn"},
        {1010, {"a"}, -1, "http://h/x.html\n", {"a", "http://h/x.html"}, "http://h/x.html\n"},
        {1011, {"b", "B", "a"}, -1, "", {"B", "a", "b"}, ""},
        {2000, {"x.html", "http://o/y"}, -1, "", {"http://h/d/x.html", "http://o/y"}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        // The list is filled before the row is selected, since the index refers to the new rows.
        c->links().assign(k.before);
        c->links().select(k.selected);
        host.setClipboardText(k.clipboard);
        c->TvCommand(k.command);
        EXPECT_EQ(rows(), k.after);
        // The view's row count is compared as well, so a command that changes the list without
        // telling the view fails here.
        EXPECT_EQ(viewRows(), static_cast<int>(k.after.size()));
        EXPECT_EQ(host.clipboard, k.clipboardAfter);
        // Every command that shows the busy pointer must take it back; a depth left above zero
        // would keep the pointer busy after the command.
        EXPECT_EQ(host.busyDepth, 0);
    }
    // Not allowed while busy: the editing commands do nothing.
    c->links().assign(abc);
    // Among these commands, 1008 and 1009 would empty the list in an idle window, so the unchanged
    // rows show that the State is asked first.
    c->setState(kStateBusy);
    for (int n : {1002, 1003, 1004, 1006, 1007, 1008, 1009}) c->TvCommand(n);
    EXPECT_EQ(rows(), abc);
    // Leaves Busy, or the commands below would be held back as well.
    c->setState(kStateReady);

    // 2001 builds the BASE from the page address; 1100 gets the full row.
    c->setAddress(server->url("/links.html"));
    // 2001 cuts the address after its last slash, so ".../links.html" gives a BASE ending in "/".
    // With the row "links.html" selected, 1100 joins the two back into the full address, writes it
    // into the address box and fetches it.
    c->TvCommand(2001);
    EXPECT_EQ(w->txtUrlBase()->text(), Q(server->url("/")));
    c->links().assign({"links.html"});
    c->links().select(0);
    c->TvCommand(1100);
    EXPECT_EQ(c->addressBox().text(), server->url("/links.html"));
    EXPECT_EQ(viewRows(), 3);
    c->TvCommand(2002);
    EXPECT_EQ(viewRows(), 3);
    c->links().assign({"x"});
    c->TvCommand(2003);
    // One row of its own plus three fetched ones: 2003 adds to the list, while 2002 above replaced
    // it and stayed at three.
    EXPECT_EQ(viewRows(), 4);
    // The filter pad's numbers go to its dispatcher (their effects are
    // frmmain_filterdeck_test.cpp's); 3002 asks before it stops anything.
    host.answers = {MsgResult::No};
    c->TvCommand(3002);
    EXPECT_EQ(host.lastText(), "Do you want to stop applying the filter(s) ?");
    // A number that no command has must not pass silently; it is reported to the user with the
    // number in the text.
    c->TvCommand(4711);
    EXPECT_EQ(host.lastText(), "Internal: Command 4711 not defined. (frmMain)");
}

// Three stages: nothing to work on, then rows without a selection, then a selected row together
// with text on the clipboard. The enabling is worked out when the menu is prepared, so prepareMenu
// has to run again after each change.
TEST_F(WindowTest, ListMenuEnablesByListSelectionAndClipboard) {
    auto enabled = [&](const char* name) { return w->item(QString::fromUtf8(name))->isEnabled(); };
    host.clearClipboard();
    w->prepareMenu(QStringLiteral("zmL"));
    for (const char* n : {"zmLIcp(0)", "zmLIcp(1)", "zmLIcp(2)", "zmLIcp(4)", "zmLIcp(5)",
                          "zmLIcp(7)", "zmLIcp(8)", "zmLIcp(9)", "zmLIcp(11)", "zmLIcp(12)"}) {
        EXPECT_FALSE(enabled(n)) << n;
    }
    // This entry is hidden, not greyed, while no row is selected; it comes back at the end of the
    // test.
    EXPECT_FALSE(w->item(QStringLiteral("zmLIcpC(0)"))->isVisible());
    // These three edit entries do not depend on the list's content and stay enabled even when it
    // is empty.
    for (const char* n : {"zmLIedit(1)", "zmLIedit(2)", "zmLIedit(3)"}) EXPECT_TRUE(enabled(n));

    c->links().assign({"a", "b"});
    w->prepareMenu(QStringLiteral("zmL"));
    for (const char* n :
         {"zmLIcp(0)", "zmLIcpC(1)", "zmLIcp(8)", "zmLIcp(9)", "zmLIcp(11)", "zmLIcp(12)"}) {
        EXPECT_TRUE(enabled(n)) << n;
    }
    // Rows alone are not enough for these two; they come on in the last stage, once a row is
    // selected and the clipboard holds text.
    EXPECT_FALSE(enabled("zmLIcp(1)"));
    EXPECT_FALSE(enabled("zmLIcp(4)"));

    // Selects by a real click in the viewport, so the way from the view's selection to the
    // controller's list is tested too. Index 1 is the second row, "b".
    QTest::mouseClick(w->ListLinks()->viewport(), Qt::LeftButton, {},
                      w->ListLinks()->visualRect(w->listModel()->index(1)).center());
    EXPECT_EQ(c->links().selected(), 1);
    host.setClipboard("x");
    w->prepareMenu(QStringLiteral("zmL"));
    for (const char* n : {"zmLIcp(1)", "zmLIcp(2)", "zmLIcpC(0)", "zmLIcp(4)", "zmLIcp(5)",
                          "zmLIcpP(0)", "zmLIcpP(1)", "zmLIcp(7)"}) {
        EXPECT_TRUE(enabled(n)) << n;
    }
    EXPECT_TRUE(w->item(QStringLiteral("zmLIcpC(0)"))->isVisible());
    // The shortcut texts stand behind the captions.
    EXPECT_EQ(w->item(QStringLiteral("zmLIcp(9)"))->text(), QStringLiteral("Clear\tCtrl+<BckSpc>"));
    EXPECT_EQ(w->item(QStringLiteral("zmLIcpC(1)"))->text(), QStringLiteral("&List\tCtrl+Alt+X"));
}

// The same keys mean different things depending on the focus. On the list, Ctrl+C copies the
// selected row and Ctrl+Shift+C the whole list; in the address box Ctrl+C belongs to the box,
// while Ctrl+Backspace still goes to the window and clears the list.
TEST_F(WindowTest, KeysOnTheListAndInTheWindow) {
    c->links().assign({"a", "b", "c"});
    c->links().select(0);
    QWidget* list = w->ListLinks();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(host.clipboard, "a");
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(rows(), (std::vector<std::string>{"b", "c"}));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The rows are joined with a line feed between them and none after the last.
    EXPECT_EQ(host.clipboard, "b\nc");
    host.setClipboard("z");
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rows().back(), "z");
    // Ctrl+C in the address box stays the box's own copy.
    host.setClipboard("untouched");
    QTest::keyClick(w->txtUrl()->lineEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(host.clipboard, "untouched");
    QTest::keyClick(w->txtUrl()->lineEdit(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(rows().empty());
}

TEST_F(WindowTest, DraggingRowZeroDownToRowTwo) {
    c->links().assign({"0", "1", "2"});
    QWidget* vp = w->ListLinks()->viewport();
    auto centre = [&](int r) {
        return w->ListLinks()->visualRect(w->listModel()->index(r)).center();
    };
    QTest::mousePress(vp, Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(c->doc().dragAnchor(), 1);
    for (int r : {1, 2}) {
        QMouseEvent move(QEvent::MouseMove, centre(r), vp->mapToGlobal(centre(r)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(rows(), (std::vector<std::string>{"1", "2", "0"}));
    EXPECT_EQ(c->doc().dragAnchor(), 0);
    EXPECT_EQ(c->links().selected(), 2);
    // The whole drag is one step back.
    QTest::keyClick(w->ListLinks(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(c->links().selected(), 0);
}

TEST_F(WindowTest, ClipboardMonitorRules) {
    // The timer's setup is checked once here; after that the test calls the tick itself and so
    // needs no waiting for the second to pass.
    EXPECT_EQ(w->timCBmonitor()->interval(), 1000);
    EXPECT_TRUE(w->timCBmonitor()->isActive());
    store.values.Auto_CBmonitor = true;
    // Focus leaving the box clears the in-use mark. Without this step the monitor would have to
    // leave the address alone.
    c->addressFocusOut();
    // Of a clipboard with several lines only the first one becomes the address.
    host.setClipboard("http://h/one.html\r\nmore text");
    c->clipboardMonitorTick();
    EXPECT_EQ(w->txtUrl()->currentText(), QStringLiteral("http://h/one.html"));
    // The program's own change marks the address as in use until focus leaves.
    EXPECT_TRUE(c->addressInUse());
    host.setClipboard("http://h/two.html");
    c->clipboardMonitorTick();
    EXPECT_EQ(w->txtUrl()->currentText(), QStringLiteral("http://h/one.html"));
    c->addressFocusOut();

    // Two characters, or a text that is not a full address, are ignored.
    for (const char* ignored : {"ab", "not an address"}) {
        host.setClipboard(ignored);
        c->clipboardMonitorTick();
        EXPECT_EQ(w->txtUrl()->currentText(), QStringLiteral("http://h/one.html"));
    }

    // Picking from the history remembers the clipboard, which is then ignored.
    c->addressBox().addFirst("http://h/picked.html");
    host.setClipboard("http://h/clip.html");
    // Emits the signal the combo box sends when the user picks an entry, here the one just put at
    // the front.
    w->txtUrl()->activated(0);
    EXPECT_EQ(c->rememberedClipboard(), "http://h/clip.html");
    // Clears the in-use mark, so the only thing left to hold the tick back is the remembered
    // clipboard. Once the clipboard text differs from the remembered one, the next tick takes it.
    c->addressFocusOut();
    c->clipboardMonitorTick();
    EXPECT_EQ(w->txtUrl()->currentText(), QStringLiteral("http://h/picked.html"));
    host.setClipboard("http://h/new.html");
    c->clipboardMonitorTick();
    EXPECT_EQ(w->txtUrl()->currentText(), QStringLiteral("http://h/new.html"));

    // Typing marks the address in use; the Get button's focus too.
    c->addressFocusOut();
    typeAddress("x");
    EXPECT_TRUE(c->addressInUse());
    host.setClipboard("http://h/later.html");
    c->clipboardMonitorTick();
    EXPECT_EQ(w->txtUrl()->currentText(), QStringLiteral("x"));
    // Busy or with the monitor off, nothing happens.
    c->addressFocusOut();
    // The address is free again and the clipboard still holds an address not yet taken, so it is
    // the Busy State that makes this tick do nothing.
    c->setState(kStateBusy);
    c->clipboardMonitorTick();
    EXPECT_EQ(w->txtUrl()->currentText(), QStringLiteral("x"));
}

// Checks single pixels on a strip 200 pixels wide. In mode 0 the percentage inverts the background
// from the left: 50 % covers 100 pixels, so x = 10 is black and x = 150 still white. In mode 1 two
// boxes are laid over each other with XOR.
TEST_F(WindowTest, StatusStripInvertsAndXorsItsBoxes) {
    ctlStatusBar* bar = w->StatusBar();
    StatusBarModel& m = c->statusBar();
    QFontMetrics fm(bar->font());
    // The sample text has a descender and an accented capital, so the height leaves room for both;
    // the 2 is added on top.
    EXPECT_EQ(bar->height(), fm.boundingRect(QStringLiteral("GgÈ")).height() + 2);
    bar->resize(200, bar->height());
    m.SetBoth("", 50);
    QImage img = bar->rendered();
    const int y = img.height() / 2;
    EXPECT_EQ(img.pixel(10, y), qRgb(0, 0, 0));  // white inverted
    EXPECT_EQ(img.pixel(150, y), qRgb(255, 255, 255));

    m.setMode(1);
    m.setSteps(4);
    m.setStep(2);
    // The dark box counts the finished steps plus the part of the current one: (2 + 0.5) / 4 =
    // 62.5, cut to 62 %, which is 124 of 200 pixels. The light box is the plain 50 %, 100 pixels.
    // So x = 10 lies in both boxes, x = 110 in the dark one only and x = 150 in neither.
    m.setPercent(50);  // dark box 62 %, light box 50 %
    img = bar->rendered();
    EXPECT_EQ(img.pixel(10, y), qRgb(0, 0, 0));         // white ^ 102 ^ 153
    EXPECT_EQ(img.pixel(110, y), qRgb(153, 153, 153));  // white ^ 102
    EXPECT_EQ(img.pixel(150, y), qRgb(255, 255, 255));
}

// Closing saves the histories, then asks, and writes the settings only after Yes. With No the
// window stays, nothing is unloaded and the settings file has no content yet.
TEST_F(WindowTest, CloseSavesHistoriesFirstAndNoKeepsTheWindow) {
    typeAddress("http://h/page.html");
    bool savedBeforeQuestion = false;
    // Reads the history file at the moment the question appears. Looking at it after close() could
    // not tell whether it was written before or after the answer.
    host.onMessage = [&](const MsgBox& box) {
        if (box.text == "do you really want to quit tarvik ?") {
            savedBeforeQuestion =
                test::readBytes(store.addressHistoryFile()) == "http://h/page.html\r\n";
        }
    };
    host.answers = {MsgResult::No};
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(savedBeforeQuestion);
    EXPECT_EQ(host.messages.back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(host.messages.back().title, kMainCaption);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(unloaded);
    EXPECT_TRUE(test::readBytes(store.settingsFile()).empty());

    // Changes a setting, so the saved file holds something the test can look for after the second
    // close.
    c->toggleToolbar();
    host.answers = {MsgResult::Yes};
    w->item(QStringLiteral("zmFexit(0)"))->trigger();
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(w->isVisible());
    EXPECT_NE(test::readBytes(store.settingsFile()).find("Tlb_DownloadDirectory="),
              std::string::npos);
    // A second store reads the same folder, which proves that the value survives the file and not
    // just that a line with its name was written.
    SettingsStore reread;
    reread.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_TRUE(reread.values.Tlb_DownloadDirectory);
}

// Terminate asks too, but unlike closing it saves nothing, neither before the question nor after
// Yes. The typed address gives the history something to lose; all three files must still be absent
// at the end.
TEST_F(WindowTest, TerminateWritesNothing) {
    typeAddress("http://h/page.html");
    host.answers = {MsgResult::No};
    w->item(QStringLiteral("zmFexit(1)"))->trigger();
    EXPECT_FALSE(terminated);
    const MsgBox& box = host.messages.back();
    EXPECT_EQ(box.title, std::string("Terminate ") + kMainCaption);
    EXPECT_EQ(box.icon, MsgIcon::Question);
    EXPECT_EQ(box.defaultButton, 1);
    host.answers = {MsgResult::Yes};
    w->item(QStringLiteral("zmFexit(1)"))->trigger();
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(std::filesystem::exists(store.addressHistoryFile()));
    EXPECT_FALSE(std::filesystem::exists(store.folderHistoryFile()));
    EXPECT_FALSE(std::filesystem::exists(store.settingsFile()));
}

// Two forms are taken. "/u:address/s:file" hands over a page that is already loaded, and its links
// are read from the file; any other text is a plain address and is fetched. A wrong hand-off file
// name brings a message and leaves list and file untouched.
TEST_F(WindowTest, CommandLineForms) {
    // Hand-off: the address may hold spaces; the file is read and deleted.
    test::writeBytes(dir / "tarvik.l07", "<a href=\"x.html\">x</a>\r\n<a href=\"y.html\">y");
    // Remembers the server's request count so that the hand-off can be shown to make no request.
    const int requests = server->requests();
    // The address runs up to "/s:", so slashes and spaces inside it are kept, while the spaces
    // around the whole line are dropped. The file is looked up in the program's folder by its bare
    // name.
    c->CommandLine_Do("  /u:http://h/a b c.html/s:tarvik.l07 ");
    EXPECT_EQ(w->txtUrl()->currentText(), QStringLiteral("http://h/a b c.html"));
    // The second anchor in the file is never closed, and its link is taken all the same.
    EXPECT_EQ(rows(), (std::vector<std::string>{"x.html", "y.html"}));
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_FALSE(std::filesystem::exists(dir / "tarvik.l07"));
    EXPECT_EQ(test::readBytes(store.addressHistoryFile()), "http://h/a b c.html\r\n");
    EXPECT_EQ(server->requests(), requests);  // nothing is fetched
    EXPECT_TRUE(host.messages.empty());

    // A name that is not tarvik.l + two digits is refused; nothing is read.
    test::writeBytes(dir / "tarvik.l1x", "<a href=\"no.html\">");
    c->CommandLine_Do("/u:http://h//s:tarvik.l1x");
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "tarvik.l1x"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"x.html", "y.html"}));
    // Here the prefix is right but path parts follow in place of the two digits, so the name is
    // refused by the same rule, with a second message.
    c->CommandLine_Do("/u:http://h//s:tarvik.l../../etc");
    EXPECT_EQ(host.messages.size(), 2u);

    // Plain form: the first word is the address, completed and fetched.
    std::string hostPort = "127.0.0.1:" + std::to_string(server->port());
    c->CommandLine_Do("  " + hostPort + "/links.html more words");
    EXPECT_EQ(w->txtUrl()->currentText(), Q("http://" + hostPort + "/links.html"));
    EXPECT_EQ(viewRows(), 3);
    EXPECT_EQ(c->State(), kStateReady);
    // A line of spaces reaches Get with an empty address.
    c->CommandLine_Do("   ");
    EXPECT_EQ(host.lastText(),
              "Error: You have to Enter an URL !  (prot://server.dom/path/file.ext e.g.)");
}

// The file manager opens a list file in tarvik: the list is opened as File >
// Open does, nothing is fetched, and a page address naming a .tls is still Got.
TEST_F(WindowTest, CommandLineOpensAListFile) {
    std::filesystem::create_directories(dir / "my lists");
    test::writeBytes(dir / "my lists/a.tls", "http://h/x.zip\r\nhttp://h/y.zip\r\n");
    c->links().assign({"old"});
    const int requests = server->requests();
    c->CommandLine_Do("file://" + replaceAll(dir / "my lists/a.tls", " ", "%20"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"http://h/x.zip", "http://h/y.zip"}));
    EXPECT_EQ(viewRows(), 2);
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_EQ(server->requests(), requests);
    EXPECT_TRUE(host.messages.empty());

    server->add("/a.tls", "text/html", "<a href=\"z.html\">z</a>");
    const std::string hostPort = "127.0.0.1:" + std::to_string(server->port());
    c->CommandLine_Do("http://" + hostPort + "/a.tls");
    EXPECT_EQ(w->txtUrl()->currentText(), Q("http://" + hostPort + "/a.tls"));
    EXPECT_EQ(server->requests(), requests + 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"z.html"}));

    // The desktop entry's "Paste List" action.
    host.setClipboard("http://h/p\nhttp://h/q");
    c->CommandLine_Do("--paste-list");
    EXPECT_EQ(rows(), (std::vector<std::string>{"z.html", "http://h/p", "http://h/q"}));
}

// List and source view share one place: showing one hides the other, by menu entry or by Ctrl+U.
// Clearing empties the list, the BASE, the address and the source text in one go.
TEST_F(WindowTest, ToggleViewAndClearAll) {
    // Placeholder text of the source view before a page was loaded.
    EXPECT_EQ(w->TextHtml()->toPlainText(), QStringLiteral("-not initialized-"));
    w->item(QStringLiteral("zmEtoggleview"))->trigger();
    EXPECT_TRUE(w->TextHtml()->isVisible());
    EXPECT_FALSE(w->ListLinks()->isVisible());
    QTest::keyClick(w.get(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(w->ListLinks()->isVisible());
    c->links().assign({"a"});
    c->setBase("b");
    w->item(QStringLiteral("zmFclear"))->trigger();
    EXPECT_EQ(viewRows(), 0);
    EXPECT_TRUE(w->txtUrlBase()->text().isEmpty());
    EXPECT_TRUE(w->txtUrl()->currentText().isEmpty());
    EXPECT_TRUE(w->TextHtml()->toPlainText().isEmpty());
}

// What a line edit does with Ctrl+U under the X11 key bindings (the
// offscreen platform uses others): it claims the key before any shortcut and
// deletes the line.
class X11DeleteLine : public QObject {
  protected:
    // Accepting the ShortcutOverride tells Qt that the widget wants the key for itself, so it
    // would arrive as a normal KeyPress and not fire the menu's shortcut. The KeyPress then
    // deletes the line. Returning true keeps both events from the box itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast is made for every event, but the pointer is read only after the type test in
        // the same condition has passed. Reading the key earlier would treat mouse or paint events
        // as key events.
        auto* key = static_cast<QKeyEvent*>(event);
        bool ctrlU =
            (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
            key->key() == Qt::Key_U && key->modifiers() == Qt::ControlModifier;
        if (!ctrlU) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
        } else {
            // Holds only for filters installed on a line edit; on any other widget this cast would
            // be wrong.
            static_cast<QLineEdit*>(watched)->clear();
        }
        return true;
    }
};

// A menu accelerator acts even where the focused box has a key binding of
// its own, as on the original platform.
TEST_F(WindowTest, AcceleratorsActOverTheFocusedBoxesOwnKeys) {
    c->setAddress("http://h/page.html");
    c->setBase("http://h/");
    X11DeleteLine x11;
    QLineEdit* boxes[] = {w->txtUrl()->lineEdit(), w->txtUrlBase(), w->dirText()->lineEdit()};
    // Each box's Ctrl+U flips the view once, so the expected value flips along: source, list,
    // source for the three boxes.
    bool source = false;
    for (QLineEdit* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->installEventFilter(&x11);
        const QString before = box->text();
        QTest::keyClick(box, Qt::Key_U, Qt::ControlModifier);
        source = !source;
        // isVisibleTo asks whether the view would show inside the window, whatever the state of
        // the window itself.
        EXPECT_EQ(w->TextHtml()->isVisibleTo(w.get()), source);
        EXPECT_EQ(box->text(), before);
        box->removeEventFilter(&x11);
    }
}

TEST_F(WindowTest, TrayModeHidesTheWindowAndTheFileItems) {
    // Tells the window that a tray exists, so the test does not depend on the desktop it runs on.
    w->setTrayAvailable(true);
    // Maximized first, to check at the end that coming back from the tray restores this state and
    // not the normal size.
    w->showMaximized();
    QApplication::processEvents();
    w->showMinimized();
    // The window learns of being minimized through events, so the test keeps them running until it
    // has gone into the tray.
    ASSERT_TRUE(pumpUntil([&] { return w->inTray(); }));
    EXPECT_FALSE(w->isVisible());
    // In the tray the entries that work on the hidden window disappear, while New Process and
    // Terminate stay within reach. Leaving the tray brings the others back.
    EXPECT_FALSE(w->item(QStringLiteral("zmFclear"))->isVisible());
    EXPECT_FALSE(w->item(QStringLiteral("zmFlist(0)"))->isVisible());
    EXPECT_TRUE(w->item(QStringLiteral("zmFnewprocess"))->isVisible());
    EXPECT_TRUE(w->item(QStringLiteral("zmFexit(1)"))->isVisible());
    ASSERT_NE(w->trayIcon(), nullptr);
    EXPECT_EQ(w->trayIcon()->toolTip(), QString::fromUtf8(kMainCaption));
    // Stands for a single click on the tray icon.
    w->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(w->inTray());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(w->item(QStringLiteral("zmFclear"))->isVisible());
}

TEST_F(WindowTest, CaptionsAndToolTipsStandAsWritten) {
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(kMainCaption));
    EXPECT_GE(w->minimumWidth(), 267);
    EXPECT_EQ(
        w->cGo()->toolTip(),
        QStringLiteral("Gets all LINKS from URL and fills the list with them. RMB for options."));
    EXPECT_EQ(w->ListLinks()->toolTip(),
              QStringLiteral(
                  "List of LINKS (the BASE over this list will be added in front of them all)"));
    EXPECT_EQ(w->zcAny(0)->text(), QStringLiteral("|->"));
    EXPECT_EQ(w->zcAny(5)->toolTip(), Q(store.values.savedir));
    QScreen* screen = w->screen();
    // One and a half times the screen's width: on a screen 1920 pixels wide the list can be
    // scrolled over 2880.
    EXPECT_EQ(w->ListLinks()->horizontalExtent(), screen->geometry().width() * 3 / 2);
    // In these captions a single & marks the access key and && draws one ampersand. Text after the
    // tab is shown as the shortcut but does not by itself bind a key.
    const std::pair<const char*, const char*> items[] = {
        {"zmFnewprocess", "&New Process..."},
        {"zmFexit(1)", "&Terminate... (If Exit is corrupt)"},
        {"zmEieoptions", "&Internet Settings..."},
        {"zmFprefFiles(0)", "&Long naming (complete with server,path && file)"},
        {"zmFprefFiles(2)", "Server-&Dir + Short "},
        {"zmLIcp(7)", "Clear && Paste\tCtrl+Alt+D"},
        {"zmEMe(0)", "Clear, Paste, Filter && Copy (Mutalis)"},
        {"zmEonlynew", "Only &New Links"},
        {"zmVind(0)", "&Log"},
        {"zmDirList(0)", "&Default (tmp)"},
        {"zmRlist(0)", "Free Download Manager"},
    };
    for (const auto& [name, caption] : items) {
        ASSERT_NE(w->item(QString::fromUtf8(name)), nullptr) << name;
        EXPECT_EQ(w->item(QString::fromUtf8(name))->text(), QString::fromUtf8(caption)) << name;
    }
    EXPECT_FALSE(w->item(QStringLiteral("zmRlist(0)"))->isEnabled());
    EXPECT_EQ(w->item(QStringLiteral("zmFexit(0)"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(w->item(QStringLiteral("zmEbuildbase"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_B));
}

// Each menu's items in order with their keys: "-" a separator, "name>" a
// sub-menu, "!" an item that stays disabled until its window exists.
TEST_F(WindowTest, EveryMenuHoldsItsItemsInOrder) {
    auto layout = [&](const char* name) {
        std::string s;
        for (QAction* a : w->menu(QString::fromUtf8(name))->actions()) {
            if (!s.empty()) s += ' ';
            if (a->isSeparator()) {
                s += '-';
                continue;
            }
            s += a->menu() ? a->menu()->objectName().toStdString() + '>'
                           : a->objectName().toStdString();
            if (!a->shortcut().isEmpty()) s += '[' + a->shortcut().toString().toStdString() + ']';
            if (!a->isEnabled()) s += '!';
        }
        return s;
    };
    // One Re-Route entry per target, none installed here.
    std::string targets;
    for (int i = 0; i < ReRouteTargetCount(); ++i)
        targets += " zmRlist(" + std::to_string(i) + ")!";
    const std::string reroute = "zmRdef[Ctrl+F] - zmRopt(1)! - zmRopt(3) zmRopt(4) -" + targets;
    const std::pair<const char*, const char*> menus[] = {
        {"zmF",
         "zmFnewprocess[Ctrl+N] - zmFlist(0)[Ctrl+O] zmFlist(1)[Ctrl+P] zmFlist(2)[Ctrl+S] - "
         "zmFlist(4) zmFlist(5)[Ctrl+R] zmFlist(6)[Ctrl+D] zmFlist(7) - zmFclear - "
         "zmFprefWin[F4] zmEieoptions - zmFexit(0)[Ctrl+Q] zmFexit(1)"},
        {"zmFpref", "zmFprefScan> zmFprefDownloadfolder zmFprefFile> zmFprefDown"},
        {"zmFprefScan",
         "zmFprefScans(0) zmFprefScans(1) zmFprefScans(2) zmFprefScans(3) - "
         "zmFprefScanAutoShowFilterDeck"},
        {"zmFprefFile",
         "zmFprefFiles(0) zmFprefFiles(1) zmFprefFiles(2) zmFprefFiles(3) zmFprefFiles(4) - "
         "zmFprefFask(0) zmFprefFask(1) zmFprefFask(2) zmFprefFask(3) zmFprefFask(4)"},
        {"zmL",
         "zmLIedit(0) zmLIedit(1)[F2] zmLIedit(2) zmLIedit(3) - zmLIcp(0) zmLIcp(1) zmLIcp(2) - "
         "zmLIcp(4) zmLIcpP> - zmLIcp(7) zmLIcpC> zmLIcp(9) - zmLIcp(11) zmLIcp(12) - zmLIundo "
         "zmLIredo"},
        {"zmLIcpP", "zmLIcpP(0) zmLIcpP(1)"},
        {"zmLIcpC", "zmLIcpC(0) zmLIcpC(1)"},
        {"zmR", reroute.c_str()},
        {"zmE",
         "zmEM> - zmEurlopen[F12] zmEcheckver[F11] - zmEbuildbase[Ctrl+B] zmEpreview - "
         "zmEclearclipboard - zmEonlynew"},
        {"zmEM", "zmEMe(0)"},
        {"zmV",
         "zmVind(0)[F7] zmVind(1)[F8] zmVind(2)[F9] zmVind(3)[F6] - zmEtoggleview[Ctrl+U] - "
         "zmVtbs>"},
        {"zmVtbs", "zmVtb(0)"},
        {"zmH", "zmAbout[F1] - zmHweb(0) zmHweb(1)"},
        {"zmDir", "zmDirList(0) - zmDirAct(0) zmDirAct(1)"},
    };
    for (const auto& [name, items] : menus) EXPECT_EQ(layout(name), items) << name;
    std::string bar;
    for (QAction* a : w->menuBar()->actions()) bar += a->menu()->objectName().toStdString() + ' ';
    EXPECT_EQ(bar, "zmF zmL zmR zmE zmV zmH ");
}

// The naming menu's Auto Keep Both sets the policy 4 and is the one checked
// item of the five when the menu opens again.
TEST_F(WindowTest, AutoKeepBothFromTheNamingMenu) {
    QAction* keep = w->item(QStringLiteral("zmFprefFask(4)"));
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->text(), QStringLiteral("Auto &Keep Both"));
    keep->trigger();
    EXPECT_EQ(store.values.fileexistsdo, kExistsKeepBoth);
    w->prepareMenu(QStringLiteral("zmFprefFile"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->item(QStringLiteral("zmFprefFask(%1)").arg(i))->isChecked(), i == 4) << i;
}

// Extra, Only New Links: checked from the setting when the menu opens, and a
// second Get of the same page then shows only what is new.
TEST_F(WindowTest, OnlyNewLinksFromTheExtraMenu) {
    QAction* onlyNew = w->item(QStringLiteral("zmEonlynew"));
    ASSERT_NE(onlyNew, nullptr);
    w->prepareMenu(QStringLiteral("zmE"));
    EXPECT_TRUE(onlyNew->isCheckable());
    EXPECT_FALSE(onlyNew->isChecked());
    // Triggering flips the setting at once; the check mark is compared after the menu is prepared
    // again, since it is taken from the setting.
    onlyNew->trigger();
    EXPECT_TRUE(store.values.onlynew);
    w->prepareMenu(QStringLiteral("zmE"));
    EXPECT_TRUE(onlyNew->isChecked());

    typeAddress(server->url("/links.html"));
    clickGet();
    EXPECT_EQ(viewRows(), 3);
    // Nothing is remembered for this page yet, so all three links are new. The Get also stores
    // them, which makes the next one report none.
    EXPECT_EQ(status(), "3 new of 3 links");
    clickGet();
    EXPECT_EQ(viewRows(), 0);
    EXPECT_EQ(status(), "0 new of 3 links");
    // An empty list because nothing is new is no error: the message about a page without links
    // must not appear.
    EXPECT_TRUE(host.messages.empty());

    onlyNew->trigger();
    EXPECT_FALSE(store.values.onlynew);
    w->prepareMenu(QStringLiteral("zmE"));
    EXPECT_FALSE(onlyNew->isChecked());
    // With the setting off the remembered links play no part, and the status goes back to its
    // usual wording.
    clickGet();
    EXPECT_EQ(viewRows(), 3);
    EXPECT_EQ(status(), "Ready (3 Links)");
}

class FavouritesTest : public WindowTest {
    // The favourites are a comma-separated list. "a,b" gives zmDirList(1) and zmDirList(2), since
    // number 0 is the fixed default entry.
    void configure(Settings& s) override { s.savedirs = "a,b"; }
};

TEST_F(FavouritesTest, FavouritesMenuFromSavedirs) {
    w->prepareMenu(QStringLiteral("zmDir"));
    ASSERT_NE(w->item(QStringLiteral("zmDirList(2)")), nullptr);
    EXPECT_EQ(w->item(QStringLiteral("zmDirList(1)"))->text(), QStringLiteral("a"));
    // Picking a favourite changes the stored folder, and the folder box and the button's tooltip
    // have to follow it.
    w->item(QStringLiteral("zmDirList(2)"))->trigger();
    EXPECT_EQ(store.values.savedir, "b");
    EXPECT_EQ(w->dirText()->currentText(), QStringLiteral("b"));
    EXPECT_EQ(w->zcAny(5)->toolTip(), QStringLiteral("b"));
    w->prepareMenu(QStringLiteral("zmDir"));
    EXPECT_TRUE(w->item(QStringLiteral("zmDirList(2)"))->isChecked());
    EXPECT_FALSE(w->item(QStringLiteral("zmDirList(0)"))->isChecked());

    // The toolbar and its folder colour.
    w->item(QStringLiteral("zmDirAct(1)"))->trigger();
    EXPECT_TRUE(w->dirFrame()->isVisible());
    EXPECT_TRUE(w->item(QStringLiteral("zmVtb(0)"))->isChecked());
    QLineEdit* edit = w->dirText()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, Q(dir / "nowhere"));
    // A folder that does not exist turns the box red; typing one that exists takes the colour away
    // and makes it the download folder without any further confirmation.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 0, 0));
    edit->selectAll();
    QTest::keyClicks(edit, Q(dir.path()));
    EXPECT_NE(edit->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(store.values.savedir, dir.path());
}

}  // namespace
}  // namespace tv::uitest

namespace tv::uitest {
namespace {

// Takes the place of the real launcher: it notes program and arguments and reports success, so no
// process is started.
class RecordingLauncher : public ProcessLauncher {
  public:
    bool startDetached(const std::string& program, const std::vector<std::string>& args) override {
        calls.emplace_back(program, args);
        return true;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
};

TEST_F(WindowTest, MenuItemsThatOpenEditAndStart) {
    RecordingLauncher launcher;
    c->launcher = &launcher;
    c->executablePath = "/opt/tarvik/tarvik";
    w->item(QStringLiteral("zmFnewprocess"))->trigger();
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].first, "/opt/tarvik/tarvik");
    EXPECT_TRUE(launcher.calls[0].second.empty());

    c->links().assign({"x.html"});
    c->links().select(0);
    c->setBase("http://h/d/");
    // Answers for the input box in order: a new text, an empty text and a cancel. Only the first
    // may change the row.
    host.inputs = {std::string("edited"), std::string(""), std::nullopt};
    w->item(QStringLiteral("zmLIedit(1)"))->trigger();
    EXPECT_EQ(host.lastInput.prompt, "Modify Entry or Press Cancel to Reset.");
    EXPECT_EQ(host.lastInput.title, "Edit Entry");
    EXPECT_EQ(host.lastInput.defaultText, "x.html");
    // Three more runs: the empty text, the cancel, and one with no answer left. None of them may
    // alter "edited", so an empty answer does not blank the row either.
    for (int i = 0; i < 3; ++i) w->item(QStringLiteral("zmLIedit(1)"))->trigger();
    EXPECT_EQ(rows(), std::vector<std::string>{"edited"});

    store.values.webserver = "www.tarvik.example/";
    c->setAddress("http://h/page.html");
    w->item(QStringLiteral("zmLIedit(2)"))->trigger();
    w->item(QStringLiteral("zmEurlopen"))->trigger();
    w->item(QStringLiteral("zmHweb(0)"))->trigger();
    w->item(QStringLiteral("zmHweb(1)"))->trigger();
    EXPECT_EQ(host.opened,
              (std::vector<std::string>{"http://h/d/edited", "http://h/page.html",
                                        "http://www.tarvik.example/support.php",
                                        "http://www.tarvik.example/support.php?page=tutorial"}));
}

// The macro replaces the list with the clipboard's rows and copies the result back. "A" is dropped
// as a repeat of "a", and the list comes back with plain line feeds, whatever line ends it had.
TEST_F(WindowTest, MutalisMacroOnAFilledAndAnEmptyClipboard) {
    c->links().assign({"old"});
    host.setClipboard("a\r\nb\r\nA");
    w->item(QStringLiteral("zmEMe(0)"))->trigger();
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(host.clipboard, "a\nb");
    host.setClipboard("c\nd\nC\n");  // as another program copies it
    w->item(QStringLiteral("zmEMe(0)"))->trigger();
    EXPECT_EQ(rows(), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(host.clipboard, "c\nd");
    w->item(QStringLiteral("zmEclearclipboard"))->trigger();
    EXPECT_FALSE(host.clipboardHasText());
    // With nothing on the clipboard the macro still replaces the list, so the rows of the run
    // before must be gone.
    w->item(QStringLiteral("zmEMe(0)"))->trigger();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(host.clipboard, "");
}

}  // namespace
}  // namespace tv::uitest

namespace tv::uitest {
namespace {

TEST_F(WindowTest, RowsStayOneTextLineHighWhateverTheyHold) {
    c->links().assign({"a", "b"});
    // Measured with plain rows first, as the height the rows with line ends must keep. The first
    // of those holds three line ends and would otherwise be four lines tall.
    const int oneLine = w->ListLinks()->rowHeight();
    ASSERT_GT(oneLine, 0);
    // The view asks its first row for the height of all: a row holding line
    // ends must not make every row several lines tall.
    c->links().assign({"a\nb\nc\nd", "x", "y\r\nz\rw"});
    EXPECT_EQ(w->ListLinks()->rowHeight(), oneLine);
    EXPECT_EQ(w->ListLinks()->visualRect(w->listModel()->index(2)).height(), oneLine);
    // The rows keep their bytes; only the view draws the line ends as marks.
    EXPECT_EQ(rows()[0], "a\nb\nc\nd");
}

// Texts the window shows as UTF-8 go back into the model only when the user
// changed them: picked history entries and an untouched folder box keep
// their own bytes.
TEST_F(WindowTest, PickedEntriesAndUntouchedBoxesKeepTheirBytes) {
    // The single byte E9 is not valid UTF-8, so the box cannot show it faithfully. Any way back
    // from the shown text into the model would change the address.
    const std::string address = "http://h/caf\xE9.html";
    c->addressBox().addFirst(address);
    c->setAddress("http://h/other.html");
    w->txtUrl()->activated(0);
    EXPECT_EQ(c->addressBox().text(), address);

    const std::string folder = dir / "caf\xE9/";
    // The folder must really exist under these bytes. If the check used the shown text, it would
    // look for another name and colour the box red.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    c->folderBox().addFirst(folder);
    c->setFolderFromUser(dir.path());
    w->dirText()->activated(0);
    EXPECT_EQ(store.values.savedir, folder);
    EXPECT_FALSE(c->folderRed());
    // A key released in the box and the loss of the focus run the check on
    // the stored text, not on the shown one.
    QTest::keyRelease(w->dirText()->lineEdit(), Qt::Key_Shift);
    // The focus loss is sent to the box directly, so the check runs without moving the real focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w->dirText(), &out);
    EXPECT_EQ(c->folderBox().text(), folder);
    EXPECT_EQ(store.values.savedir, folder);
    EXPECT_FALSE(c->folderRed());
    // What the user types still goes in.
    QTest::keyClick(w->dirText()->lineEdit(), Qt::Key_X);
    // EF BF BD is the UTF-8 form of the replacement character that stands in the box for E9. Once
    // the user edits the text, the shown version is what counts, and the original byte is gone.
    EXPECT_EQ(c->folderBox().text(), dir / "caf\xEF\xBF\xBD/x");
}

// The error page holds the same links as a good one, so it must be the code 404 that keeps them
// out. The old row stays, the State ends Idle, and the address enters neither the history box nor
// its file.
TEST_F(WindowTest, AnHttpErrorPageIsAFailedGet) {
    server->add("/gone.html", "text/html", kLinkPage, 404);
    c->links().assign({"keep"});
    typeAddress(server->url("/gone.html"));
    clickGet();
    EXPECT_EQ(c->State(), kStateIdle);
    EXPECT_EQ(rows(), std::vector<std::string>{"keep"});
    EXPECT_EQ(host.lastText(),
              "Error: Http Code not OK (200):404 - Url: " + server->url("/gone.html"));
    EXPECT_EQ(w->txtUrl()->count(), 0);  // no history entry
    EXPECT_FALSE(std::filesystem::exists(store.addressHistoryFile()));
    EXPECT_EQ(status(), "Ready (1 Links)");
}

// A download's caption fits the strip at the window's smallest size: the
// strip draws the longest form of it that fits, the whole one when wide.
TEST_F(WindowTest, TheDownloadCaptionFitsTheStripAtTheSmallestWindow) {
    ctlStatusBar* bar = w->StatusBar();
    const FileProgress worst{999, 1000, 999499999, 1999499999, 999499};
    const std::vector<std::string> forms = ProgressCaptions(worst);
    c->statusBar().setCaptionForms(forms);
    w->show();
    w->resize(w->minimumSize());
    QApplication::processEvents();
    ASSERT_EQ(w->width(), w->minimumWidth());
    const QString shown = bar->shownCaption();
    EXPECT_LE(QFontMetrics(bar->font()).horizontalAdvance(shown), bar->width() - 4)
        << shown.toStdString();
    EXPECT_NE(shown.toStdString(), forms.front());
    w->resize(1000, 480);
    QApplication::processEvents();
    EXPECT_EQ(bar->shownCaption().toStdString(), forms.front());
}

TEST_F(WindowTest, StatusCaptionIsReadableOverEveryPartOfTheStrip) {
    ctlStatusBar* bar = w->StatusBar();
    StatusBarModel& m = c->statusBar();
    // At 400 pixels one percent is four pixels wide, which gives the edges in the table below.
    bar->resize(400, bar->height());
    QString caption;
    // The caption is made wider than the strip, so that its strokes reach into every part, the
    // last one included.
    while (QFontMetrics(bar->font()).horizontalAdvance(caption) < 440)
        caption += QStringLiteral("MWH");
    // Where the caption's strokes lie: black pixels of it on the bare strip.
    m.setMode(0);
    m.SetBoth(caption.toStdString(), 0);
    // Serves as a mask: with 0 % the strip is bare, and the dark pixels in this picture are the
    // caption's strokes.
    const QImage strokes = bar->rendered();
    struct Case {
        int mode, steps, step, percent;
        std::vector<int> edges;  // where the background changes, in pixels
    };
    // The edges follow from the numbers: step 2 of 4 at 50 % gives 62 %, 248 pixels, next to 200
    // for the percent box. Step 0 of 10 at 80 % gives 8 %, 32 pixels, next to 320. Step 1 of 2 at
    // 0 % gives 200 pixels and no percent box.
    const Case cases[] = {
        {0, 0, 0, 50, {0, 200, 400}},       // inverted, then white
        {1, 4, 2, 50, {0, 200, 248, 400}},  // both boxes, the step box only, white
        {1, 10, 0, 80, {0, 32, 320, 400}},  // both boxes, the percent box only, white
        {1, 2, 1, 0, {0, 200, 400}},        // the step box only, white
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " step " << k.step << "/" << k.steps
                                        << " at " << k.percent << "%");
        m.setMode(k.mode);
        m.setSteps(k.steps);
        m.setStep(k.step);
        // The same strip without a caption gives the background to compare with, pixel by pixel.
        m.SetBoth("", k.percent);
        const QImage plain = bar->rendered();
        m.SetBoth(caption.toStdString(), k.percent);
        const QImage text = bar->rendered();
        for (std::size_t r = 0; r + 1 < k.edges.size(); ++r) {
            // Every stroke pixel stands out from the background beneath it.
            int strokePixels = 0, weakest = 255;
            // Two pixels on each side of an edge are left out, so a rounded edge cannot count for
            // the wrong part.
            for (int x = k.edges[r] + 2; x < k.edges[r + 1] - 2; ++x) {
                for (int y = 0; y < text.height(); ++y) {
                    // Skips everything but the solid strokes; the soft grey pixels at their
                    // borders have little contrast anyway.
                    if (qGray(strokes.pixel(x, y)) > 20) continue;
                    ++strokePixels;
                    weakest = std::min(
                        weakest, std::abs(qGray(text.pixel(x, y)) - qGray(plain.pixel(x, y))));
                }
            }
            // Without this check a part holding no stroke at all would pass, because the weakest
            // contrast starts at 255.
            EXPECT_GT(strokePixels, 0) << "part " << r;
            // On the step box's grey of 153 a stroke must be 33 or darker, on the percent box's
            // 102 it must be 222 or lighter. One fixed text colour could not meet both.
            EXPECT_GE(weakest, 120) << "part " << r << " from " << k.edges[r] << " px, background "
                                    << qGray(plain.pixel(k.edges[r] + 2, 0));
        }
    }
}

TEST_F(WindowTest, EveryLeftPressStartsItsOwnDrag) {
    c->links().assign({"0", "1", "2"});
    QWidget* vp = w->ListLinks()->viewport();
    auto centre = [&](int r) {
        return w->ListLinks()->visualRect(w->listModel()->index(r)).center();
    };
    // The held buttons are those after the event: the left one for a press and a move, none for
    // the release.
    auto send = [&](QEvent::Type type, int row, Qt::MouseButtons held) {
        QMouseEvent e(type, centre(row), vp->mapToGlobal(centre(row)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    // The release of this press goes to a pop-up menu, not to the list.
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    // A second press without a release in between must set the anchor anew. Moving to row 1 then
    // lifts "2" over "1"; with the old anchor it would be "0" that moves, giving 1, 0, 2.
    send(QEvent::MouseButtonPress, 2, Qt::LeftButton);
    send(QEvent::MouseMove, 1, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 1, Qt::NoButton);
    EXPECT_EQ(rows(), (std::vector<std::string>{"0", "2", "1"}));
    EXPECT_EQ(c->doc().dragAnchor(), 0);
}

TEST_F(WindowTest, MenuKeyOpensTheListMenuAtTheRowsVisibleLeftPart) {
    c->links().assign({"a", "b", "c"});
    c->links().select(1);
    LinkListView* list = w->ListLinks();
    QPoint at;
    // Replaces the window's own handler, so that the position is only noted and no menu opens and
    // waits for input.
    list->onContextMenu = [&](QPoint p) { at = p; };
    const QRect view(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
    for (int scrolled : {0, 300}) {
        SCOPED_TRACE(scrolled);
        list->horizontalScrollBar()->setValue(scrolled);
        // An event from the menu key carries no useful position, here 0,0, so the list has to work
        // out the place from the selected row.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
        QApplication::sendEvent(list, &key);
        // Scrolled to the right, the row begins left of the visible part. The point must therefore
        // lie in the row and in the viewport at once, and within 40 pixels of the viewport's left
        // edge.
        QRect row = list->visualRect(w->listModel()->index(1));
        row.moveTopLeft(list->viewport()->mapToGlobal(row.topLeft()));
        EXPECT_TRUE(view.contains(at)) << at.x() << "," << at.y();
        EXPECT_TRUE(row.contains(at));
        EXPECT_LT(at.x() - view.left(), 40);
    }
    // The handler refers to a local variable of this test, while the window lives on until the
    // fixture is torn down.
    list->onContextMenu = nullptr;
}

// Counts the Get caption's changes on the way to the window.
class CountingView : public MainView {
  public:
    explicit CountingView(frmMain& window) : window_(window) {}
    // Counts first and then passes the call on, so the button still changes its caption. This is
    // the only callback forwarded to the window.
    void getCaptionChanged() override {
        ++captions;
        window_.getCaptionChanged();
    }
    int captions = 0;

  private:
    // Not owned; the window has to outlive this view.
    frmMain& window_;
};

// One key, one run of the window's key handling, whichever widget has the
// focus and however far the key travels up from there.
TEST_F(WindowTest, TheWindowHandlesEachKeyOnce) {
    CountingView counting(*w);
    // From here on the controller reports to the counting view instead of the window.
    c->setView(&counting);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (QWidget* focus : {static_cast<QWidget*>(w->cGo()), static_cast<QWidget*>(w->txtUrl()),
                           static_cast<QWidget*>(w->ListLinks())}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        // Starts again for each widget, so the numbers below are 1 after the press and 2 after the
        // release. A key handled again by a parent on its way up would make them higher.
        counting.captions = 0;
        // Through the window as from the keyboard (QTest would press Ctrl
        // once more for a Ctrl modifier).
        QTest::keyPress(w->windowHandle(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(counting.captions, 1);
        EXPECT_EQ(w->cGo()->text(), QStringLiteral("A&dd"));
        QTest::keyRelease(w->windowHandle(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(counting.captions, 2);
        EXPECT_EQ(w->cGo()->text(), QStringLiteral("&Get"));
    }
    // The counting view is a local and ends with the test, but the controller goes on being used
    // in the teardown, so it gets the window back as its view.
    c->setView(w.get());
}

// The link list's frame shows in the highlight colour while the list has
// the keyboard focus, and not once the focus has gone.
TEST_F(WindowTest, TheLinkListShowsAFocusFrame) {
    c->links().assign({"http://h.dom/a.zip", "http://h.dom/b.zip"});
    w->activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return w->isActiveWindow(); }));
    LinkListView* list = w->ListLinks();
    const QColor highlight = list->palette().color(QPalette::Highlight);
    auto frame = [&] {
        QApplication::processEvents();
        const QImage image = list->grab().toImage();
        const int y = image.height() / 2;
        return std::array<QColor, 2>{image.pixelColor(0, y),
                                     image.pixelColor(image.width() - 1, y)};
    };
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    for (const QColor& edge : frame()) EXPECT_EQ(edge, highlight) << edge.name().toStdString();
    w->txtUrl()->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(list->hasFocus());
    for (const QColor& edge : frame()) EXPECT_NE(edge, highlight);
}

}  // namespace
}  // namespace tv::uitest
