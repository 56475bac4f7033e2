// The main window with its filter pad, wired as the program wires them: F8
// and the View menu's check mark, the apply button with Shift and Ctrl, the
// commands 3000 to 3003, the automatic show, apply and hide around a Get and
// a download, the reset copy a Get leaves, the Mutalis macro, the pad's keys
// that reach the main window, and the close sequence's unload of the pad.
#include <QKeyEvent>
#include <QScreen>
#include <filesystem>

#include "app/startup.h"
#include "core/strutil.h"
#include "support/window_support.h"

namespace tv::uitest {
namespace {

using Rows = std::vector<std::string>;

// One filter: OneWildcard* deleting every link that ends in "b.html".
const char kPad[] =
    "<filterdeck selected=\"1\">\r\n"
    "\t<filter type=\"OneWildcard*\" caption=\"no b\" enabled=\"1\" collapsed=\"0\" >\r\n"
    "\t\t<data name=\"action\" value=\"4\" />\r\n"
    "\t\t<data name=\"mask\" value=\"*b.html\" />\r\n"
    "\t</filter>\r\n"
    "</filterdeck>\r\n";

class Preferences : public PreferencesLink {
  public:
    bool open = false;
    bool isOpen() const override { return open; }
    void openAt(int) override {}
};

class FilterDeckTest : public WindowTest {
  protected:
    void SetUp() override {
        test::writeBytes(dir / "default.fdk", kPad);
        WindowTest::SetUp();
        deck = MakeFilterDeck(*c, *w);
        c->preferences = &preferences;
    }
    void TearDown() override {
        c->preferences = nullptr;
        c->filterPad = nullptr;
        deck.reset();
        WindowTest::TearDown();
    }
    void configure(Settings& s) override {
        s.Refiner_AutoShow = false;
        s.Refiner_AutoApply = false;
    }

    bool checkMark() {
        w->prepareMenu(QStringLiteral("zmV"));
        return w->item(QStringLiteral("zmVind(1)"))->isChecked();
    }
    // The main window active, as after a click into it.
    void activateMain() {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void clickApply(Qt::KeyboardModifiers mods) {
        QTest::mouseClick(w->zcAny(ZcAny::ApplyFilters), Qt::LeftButton, mods);
    }
    FilterPad& pad() { return c->filterPadDocument(); }
    std::string savedPad() const { return test::readBytes(dir / "default.fdk"); }

    Preferences preferences;
    std::unique_ptr<frmRefineNew> deck;
};

// A pad file opened from the file manager: the pad is shown with its filters,
// which become the default pad when it closes.
TEST_F(FilterDeckTest, CommandLineLoadsAPadFile) {
    const std::string other = replaceAll(kPad, "no b", "from the file");
    test::writeBytes(dir / "other.fdk", other);
    c->CommandLine_Do(dir / "other.fdk");
    EXPECT_TRUE(deck->isVisible());
    ASSERT_EQ(pad().list().EntryCount(), 1);
    EXPECT_EQ(pad().list().caption(1), "from the file");
    EXPECT_TRUE(host.messages.empty());
    ASSERT_TRUE(deck->unload());
    EXPECT_EQ(savedPad(), other);
}

TEST_F(FilterDeckTest, F8AndTheViewMenuToggleThePadWithItsCheckMark) {
    EXPECT_FALSE(checkMark());  // never opened
    activateMain();
    const int busy = host.busyCalls;
    QTest::keyClick(w.get(), Qt::Key_F8);
    EXPECT_TRUE(deck->isVisible());
    EXPECT_TRUE(c->FilterDeckLoaded());
    EXPECT_TRUE(checkMark());
    EXPECT_GT(host.busyCalls, busy);  // loading shows the busy pointer
    // Beside the main window (as far as the screen allows), owned by it.
    EXPECT_EQ(deck->parentWidget(), w.get());
    EXPECT_EQ(deck->frameGeometry().topLeft(),
              frmRefineNew::PlaceFilterDeck(w->frameGeometry(), deck->frameGeometry().size(),
                                            w->screen()->availableGeometry()));
    deck->addGroup();

    // A pad loaded unseen (by a Get's reset copy) goes beside the main window
    // as that is when it is first shown, as high as it when no height is kept.
    ASSERT_TRUE(deck->unload());
    store.values.winrefinerh = 0;
    c->links().assign({"a"});
    c->SetResetList();
    w->move(w->pos() + QPoint(-30, 25));
    w->resize(w->width(), w->height() - 40);
    QApplication::processEvents();
    w->item(QStringLiteral("zmVind(1)"))->trigger();
    EXPECT_EQ(deck->frameGeometry().topLeft(),
              frmRefineNew::PlaceFilterDeck(w->frameGeometry(), deck->frameGeometry().size(),
                                            w->screen()->availableGeometry()));
    EXPECT_EQ(deck->height(), w->height());
    deck->addGroup();
    const int loadedBusy = host.busyCalls;

    // F8 in the pad hides it; it stays loaded with its document.
    QTest::keyClick(deck->cApply(0), Qt::Key_F8);
    EXPECT_FALSE(deck->isVisible());
    EXPECT_TRUE(c->FilterDeckLoaded());
    EXPECT_FALSE(checkMark());
    w->item(QStringLiteral("zmVind(1)"))->trigger();
    EXPECT_TRUE(deck->isVisible());
    EXPECT_EQ(pad().list().EntryCount(), 3);
    EXPECT_TRUE(checkMark());

    // The FilterDeck button does the same.
    QTest::mouseClick(w->zcAny(ZcAny::FilterDeck), Qt::LeftButton);
    EXPECT_FALSE(deck->isVisible());
    QTest::mouseClick(w->zcAny(ZcAny::FilterDeck), Qt::LeftButton);
    EXPECT_TRUE(deck->isVisible());
    EXPECT_EQ(host.busyCalls, loadedBusy);  // only loading is busy
}

TEST_F(FilterDeckTest, ApplyButtonAppliesResetsWithShiftAndTogglesWithCtrl) {
    c->links().assign({"a.html", "b.html", "sub/b.html"});
    c->SetResetList();
    EXPECT_FALSE(deck->isVisible());  // taking the copy loads the pad unseen
    ASSERT_TRUE(c->FilterDeckLoaded());

    clickApply(Qt::NoModifier);
    EXPECT_EQ(rows(), Rows{"a.html"});
    EXPECT_EQ(viewRows(), 1);
    EXPECT_EQ(c->State(), kStateIdle);
    EXPECT_EQ(status(), "Ready (1 Links)");
    EXPECT_FALSE(deck->isVisible());

    clickApply(Qt::ShiftModifier);
    EXPECT_EQ(rows(), (Rows{"a.html", "b.html", "sub/b.html"}));
    EXPECT_EQ(viewRows(), 3);

    clickApply(Qt::ControlModifier);
    EXPECT_TRUE(deck->isVisible());
    EXPECT_EQ(rows().size(), 3u);
    clickApply(Qt::ControlModifier);
    EXPECT_FALSE(deck->isVisible());

    // The pad's buttons follow the main window's State.
    c->setState(kStateDownloading);
    EXPECT_FALSE(w->zcAny(ZcAny::ApplyFilters)->isEnabled());
    EXPECT_FALSE(deck->cApply(0)->isEnabled());
    EXPECT_FALSE(deck->cApply(1)->isEnabled());
    c->setState(kStateReady);
    EXPECT_TRUE(deck->cApply(0)->isEnabled());
}

TEST_F(FilterDeckTest, CommandsToThePad) {
    c->links().assign({"a.html", "b.html"});
    c->SetResetList();
    c->TvCommand(Cmd::FilterApply);
    EXPECT_EQ(rows(), Rows{"a.html"});
    c->TvCommand(Cmd::FilterReset);
    EXPECT_EQ(rows(), (Rows{"a.html", "b.html"}));
    host.answers = {MsgResult::No};
    c->TvCommand(Cmd::FilterStop);
    EXPECT_EQ(host.lastText(), "Do you want to stop applying the filter(s) ?");
    EXPECT_EQ(host.messages.back().buttons, MsgButtons::YesNo);

    // 3003 shows the pad, unless the preferences are open.
    preferences.open = true;
    c->TvCommand(Cmd::FilterShow);
    EXPECT_FALSE(deck->isVisible());
    preferences.open = false;
    c->TvCommand(Cmd::FilterShow);
    EXPECT_TRUE(deck->isVisible());
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(FilterDeckTest, AfterAGetThePadIsShownAndAppliedAsTheSettingsSay) {
    struct Case {
        bool show, apply;
        Rows rows;
    };
    const Rows all = {"a.html", "b.html", "http://other.example/c"};
    const Rows filtered = {"a.html", "http://other.example/c"};
    const Case cases[] = {
        {false, false, all},
        {true, false, all},
        {false, true, filtered},
        {true, true, filtered},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("show ") + (k.show ? "on" : "off") + ", apply " +
                     (k.apply ? "on" : "off"));
        ASSERT_TRUE(deck->unload());
        store.values.Refiner_AutoShow = k.show;
        store.values.Refiner_AutoApply = k.apply;
        // Whether the pad was on the screen while its filters ran.
        std::optional<bool> shownWhileApplying;
        host.onYield = [&] {
            if (c->State() == kStateFilterApplies && !shownWhileApplying)
                shownWhileApplying = deck->isVisible();
        };
        typeAddress(server->url("/links.html"));
        clickGet();
        host.onYield = nullptr;
        EXPECT_EQ(rows(), k.rows);
        EXPECT_EQ(c->State(), kStateReady);
        EXPECT_TRUE(c->FilterDeckLoaded());  // the reset copy loaded it
        EXPECT_EQ(deck->isVisible(), k.show);
        EXPECT_EQ(pad().resetCopy(), all);
        if (k.apply) {
            EXPECT_EQ(shownWhileApplying, std::optional<bool>(k.show));
        }

        // Reset brings back the list of the Get.
        clickApply(Qt::ShiftModifier);
        EXPECT_EQ(rows(), all);
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(FilterDeckTest, AutoHideUnloadsThePadWhenADownloadStarts) {
    const std::string folder = dir / "dl/";
    std::filesystem::create_directories(folder);
    store.values.savedir = folder;
    store.values.fileexistsdo = 1;  // the second run overwrites without asking
    for (bool autoHide : {false, true}) {
        SCOPED_TRACE(autoHide ? "Auto-Hide on" : "Auto-Hide off");
        store.values.Refiner_AutoHide = autoHide;
        c->TvCommand(Cmd::FilterShow);
        ASSERT_TRUE(deck->isVisible());
        deck->addGroup();
        c->links().assign({server->url("/links.html")});
        c->setState(kStateReady);
        w->zcAny(ZcAny::StartDownload)->click();
        EXPECT_EQ(c->statusBar().Caption(), "download finished. 0 error(s)");
        EXPECT_EQ(deck->isVisible(), !autoHide);
        EXPECT_EQ(c->FilterDeckLoaded(), !autoHide);
        // Unloading saved the groups added so far.
        EXPECT_EQ(savedPad().find("Group 2") != std::string::npos, autoHide);
    }
}

TEST_F(FilterDeckTest, MutalisFiltersWhatItPastes) {
    host.setClipboard("a.html\nb.html\nc/b.html\nd.html\n");
    w->item(QStringLiteral("zmEMe(0)"))->trigger();
    EXPECT_EQ(rows(), (Rows{"a.html", "d.html"}));
    EXPECT_EQ(host.clipboard, "a.html\nd.html");
    EXPECT_FALSE(deck->isVisible());

    // On an empty clipboard the filters run over the empty list, and the
    // status bar still counts them.
    host.clearClipboard();
    c->statusBar().setSteps(0);
    w->item(QStringLiteral("zmEMe(0)"))->trigger();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(host.clipboard, "");
    EXPECT_EQ(c->statusBar().steps(), 1);
}

// A box that claims Ctrl+U before any shortcut and deletes its line, as a
// line edit does under the X11 key bindings.
class ClaimsCtrlU : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_U || key->modifiers() != Qt::ControlModifier) return false;
        if (t == QEvent::ShortcutOverride)
            event->accept();
        else
            static_cast<QLineEdit*>(watched)->clear();
        return true;
    }
};

TEST_F(FilterDeckTest, KeysInThePadReachTheMainWindow) {
    c->links().assign({"a", "b"});
    c->ToggleFilterDeck();
    deck->addFilter("Find (and Replace)");
    auto* find = deck->findChild<QLineEdit*>(QStringLiteral("fFRtxtFind(0)"));
    ASSERT_NE(find, nullptr);
    find->setFocus();
    QTest::keyClicks(find, "xy");
    // A menu accelerator of the main window (Toggle List/Source), also where
    // the box has a binding of its own for the key.
    QTest::keyClick(find, Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(c->sourceVisible());
    ClaimsCtrlU claims;
    find->installEventFilter(&claims);
    QTest::keyClick(find, Qt::Key_U, Qt::ControlModifier);
    EXPECT_FALSE(c->sourceVisible());
    EXPECT_EQ(find->text(), QStringLiteral("xy"));
    find->removeEventFilter(&claims);
    // One of the window's own keys: Ctrl+Backspace clears the list, and the
    // box does not see it.
    QTest::keyClick(find, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(find->text(), QStringLiteral("xy"));
    // Other keys stay the pad's.
    QTest::keyClick(find, Qt::Key_Backspace);
    EXPECT_EQ(find->text(), QStringLiteral("x"));
}

TEST_F(FilterDeckTest, ClosingUnloadsThePadAndSavesItUnlessFiltersRun) {
    c->ToggleFilterDeck();
    deck->addGroup();
    deck->resize(300, 350);
    QApplication::processEvents();

    // Closing while the filters run: the pad refuses, so the window stays.
    std::vector<std::string> many(2000, "a.html");
    c->links().assign(many);
    bool refused = false;
    host.onYield = [&] {
        if (c->State() != kStateFilterApplies || refused) return;
        refused = true;
        host.answers = {MsgResult::Yes};
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(deck->isVisible());
        EXPECT_TRUE(c->FilterDeckLoaded());
    };
    clickApply(Qt::NoModifier);
    host.onYield = nullptr;
    ASSERT_TRUE(refused);
    EXPECT_FALSE(unloaded);
    EXPECT_TRUE(w->isVisible());

    host.answers = {MsgResult::Yes};
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(c->FilterDeckLoaded());
    EXPECT_FALSE(deck->isVisible());
    const std::string saved = savedPad();
    EXPECT_NE(saved.find("caption=\"no b\""), std::string::npos);
    EXPECT_NE(saved.find("caption=\"Group 1\""), std::string::npos);
    const std::string ini = test::readBytes(store.settingsFile());
    EXPECT_NE(ini.find("winrefinerw=4500"), std::string::npos);
    EXPECT_NE(ini.find("winrefinerh=5250"), std::string::npos);
}

}  // namespace
}  // namespace tv::uitest
