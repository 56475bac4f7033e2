// The scanner window over the main window, driven through its widgets: the
// boxes taken from the main window, a crawl of the loopback site into the
// main list with the buttons, caption and to-do list followed during it,
// Pause, Continue and Stop by their buttons, the Base buttons, the close
// rules, the Preferences menu and where the window opens.
#include <QCloseEvent>
#include <QScrollBar>

#include "filter/filterpad.h"
#include "scanner/ui/frmscanner.h"
#include "scanner/ui/mainscanenv.h"
#include "support/scan_site.h"
#include "support/window_support.h"
#include "widgets/icons.h"

namespace tv::uitest {
namespace {

// Reports itself as not open and keeps the page number of each openAt call in order, so a test can
// check which page was asked for without a real preferences window.
class RecordingPreferences : public PreferencesLink {
  public:
    bool isOpen() const override { return false; }
    void openAt(int page) override { pages.push_back(page); }
    std::vector<int> pages;
};

// Fixture for a scanner window with its own loopback site. Each test begins with the site running,
// the main window's address and Base boxes filled from it, and the scanner already shown but not
// yet scanning.
class ScannerWindowTest : public WindowTest {
  protected:
    void configure(Settings& s) override { s.Scanner_ListTake = false; }
    // The order matters. The base class goes first because c is used right after it, the site must
    // run before its URLs are asked for, and both boxes must be filled before open(), because the
    // scanner takes its Start and Base texts from them when it loads.
    void SetUp() override {
        WindowTest::SetUp();
        site.start();
        env = std::make_unique<MainScanEnv>(*c);
        typeAddress(site.url("/site/index.html"));
        c->setBase(site.base());
        open();
    }
    // Tears down in reverse order of use: the scanner was given a reference to *env, and env was
    // built on *c, so each goes before the thing it refers to.
    void TearDown() override {
        scanner.reset();
        env.reset();
        WindowTest::TearDown();
    }
    void open() {
        scanner = std::make_unique<frmScanner>(
            host, store.values, *env,
            ScannerPictures{tvIcon(TvIcon::Play), tvIcon(TvIcon::Pause), tvIcon(TvIcon::Stop)});
        scanner->show();
    }
    SiteScan& scan() { return scanner->scan(); }
    // Which of Start, Pause, Stop and the three Base buttons are enabled.
    std::string buttons() const {
        // The result reads Start, Pause, Stop, a space, then the three Base buttons. An idle
        // window gives "100 111": Start can be pressed, Pause and Stop cannot, and the Base can be
        // edited.
        std::string s;
        for (int i = 0; i < 3; ++i) s += scanner->zcAny(i)->isEnabled() ? '1' : '0';
        s += ' ';
        for (int i = 0; i < 3; ++i) s += scanner->txtInBaseCmd(i)->isEnabled() ? '1' : '0';
        return s;
    }
    // Goes through key events rather than setText(), so the box sees the edit as a user's typing,
    // which setText() would not signal as textEdited. The old text is selected and deleted first,
    // or the new text would be added to it.
    void setBox(QLineEdit* box, const std::string& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, Q(text));
    }

    test::ScanSite site;
    std::unique_ptr<MainScanEnv> env;
    std::unique_ptr<frmScanner> scanner;
};

TEST_F(ScannerWindowTest, LoadTakesTheMainWindowsBoxes) {
    EXPECT_EQ(scanner->windowTitle(), QStringLiteral("scanner"));
    // windowFlags() also carries hint bits; the mask leaves only the window type to compare.
    EXPECT_EQ(scanner->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(scanner->parentWidget(), nullptr);
    EXPECT_EQ(scanner->txtInStart()->text(), Q(site.url("/site/index.html")));
    EXPECT_EQ(scanner->txtInBase()->text(), Q(site.base()));
    EXPECT_EQ(scanner->StatusLbl()->model()->Caption(), "Ready to Scan");
    EXPECT_EQ(scanner->StatusInfoLbl()->text(), QStringLiteral("Info"));
    EXPECT_EQ(buttons(), "100 111");
    EXPECT_EQ(scanner->zcAny(0)->toolTip(), QStringLiteral("Start / Continue Download"));
    EXPECT_EQ(scanner->zcAny(1)->toolTip(), QStringLiteral("Pause Download"));
    EXPECT_EQ(scanner->zcAny(2)->toolTip(), QStringLiteral("Stop Download"));
    EXPECT_FALSE(scanner->zcAny(0)->icon().isNull());
    EXPECT_EQ(scanner->txtInBaseCmd(0)->text(), QStringLiteral("|->"));
    EXPECT_EQ(scanner->txtInBaseCmd(1)->text(), QStringLiteral("[ - ]"));
    EXPECT_EQ(scanner->txtInBaseCmd(2)->text(), QStringLiteral("[ + ]"));
    EXPECT_EQ(scanner->txtInStart()->toolTip(),
              QStringLiteral("First Page - Enter the URL of the Page where to start scanning."));
    EXPECT_EQ(scanner->txtInBase()->toolTip(),
              QStringLiteral("Scan-Filter: Only add Links to scan beginning like this 'Base'"));
    EXPECT_EQ(scanner->zmSpref()->text(), QStringLiteral("&Preferences..."));
}

TEST_F(ScannerWindowTest, ACrawlFillsTheMainListAndShowsItsProgress) {
    c->links().assign({"old row"});
    ASSERT_EQ(c->listOrigin(), ListOrigin::Local);
    std::vector<std::string> seen;
    bool checked = false;
    host.onYield = [&] {
        const std::string caption = scanner->windowTitle().toStdString();
        if (seen.empty() || seen.back() != caption) seen.push_back(caption);
        if (checked || scan().toDo().size() < 3) return;
        checked = true;
        EXPECT_EQ(buttons(), "011 000");
        EXPECT_EQ(c->State(), kStateBusy);
        EXPECT_EQ(scanner->lstLnkDo()->model()->rowCount(), static_cast<int>(scan().toDo().size()));
        const QModelIndex first = scanner->lstLnkDo()->model()->index(0, 0);
        EXPECT_EQ(first.data().toString(), Q(scan().toDo().front().address));
        EXPECT_TRUE(scanner->StatusInfoLbl()->text().contains(QStringLiteral(" to go (")));
    };
    QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);
    host.onYield = nullptr;
    EXPECT_TRUE(checked);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [](const std::string& t) { return t.ends_with("% scanner"); }));
    EXPECT_EQ(scanner->windowTitle(), QStringLiteral("scanner"));
    EXPECT_EQ(scanner->lstLnkDo()->model()->rowCount(), 0);
    EXPECT_EQ(buttons(), "100 111");
    EXPECT_EQ(scanner->StatusLbl()->model()->Caption(), "Scan finished.");
    // The main list: the row it had, then what was collected; State 2, and
    // the list became the filter pad's reset list.
    const std::vector<std::string> list = rows();
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[0], "old row");
    EXPECT_EQ(list[1], site.url("/site/index.html"));
    EXPECT_EQ(c->State(), kStateReady);
    // Rows a crawl of a remote site collected are as hostile as its pages.
    EXPECT_EQ(c->listOrigin(), ListOrigin::Remote);
    EXPECT_EQ(c->filterPadDocument().resetCopy().size(), 12u);
    EXPECT_EQ(viewRows(), 12);
    // The log shows the redirects and the 404.
    EXPECT_NE(c->log().text().find("Scanner: Not Found: " + site.url("/site/missing.html")),
              std::string::npos);
    EXPECT_TRUE(c->log().LogVisible());
}

TEST_F(ScannerWindowTest, WithTheDefaultTakeOverAnEmptyMainListScansTheTypedAddress) {
    store.values.Scanner_ListTake = true;
    ASSERT_TRUE(rows().empty());
    QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);
    EXPECT_EQ(scanner->StatusLbl()->model()->Caption(), "Scan finished.");
    const std::vector<std::string> list = rows();
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[0], site.url("/site/index.html"));

    // A list there is taken over, which the status line says; a row there
    // relative and in full stays once, in full. (Level 0 only: the rows'
    // own links are collected, not opened.)
    store.values.Scanner_LevelMode = 1;
    c->links().assign({"b.html", site.url("/site/B.HTML")});
    bool said = false;
    host.onYield = [&] {
        said = said ||
               scanner->StatusLbl()->model()->Caption() == "Taking over 2 links of the main list";
    };
    QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);
    host.onYield = nullptr;
    EXPECT_TRUE(said);
    const std::vector<std::string> taken = rows();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken[0], site.url("/site/B.HTML"));
    EXPECT_EQ(std::count(taken.begin(), taken.end(), site.url("/site/b.html")), 0);
}

TEST_F(ScannerWindowTest, PauseContinueAndStopByTheirButtons) {
    setBox(scanner->txtInStart(), site.url("/tree/l0.html"));
    setBox(scanner->txtInBase(), site.url("/tree/"));
    // Steps the hook through the test: 0 until Pause is clicked, then 1, then one more for each
    // yield while paused. The first paused yield makes it 2, the second 3, and that one continues
    // the scan. It never returns to 0, so Pause is clicked only once.
    int looks = 0;
    std::string whilePaused;
    host.answers = {MsgResult::Yes};
    host.onYield = [&] {
        if (scan().State() == kScanScanning && site.paths().size() == 2 && looks == 0) {
            QTest::mouseClick(scanner->zcAny(1), Qt::LeftButton);
            // After the click everything stays disabled until the scan has really reached its
            // paused state.
            EXPECT_EQ(buttons(), "000 000");
            looks = 1;
        } else if (scan().State() == kScanPaused && ++looks == 3) {
            whilePaused = buttons() + " " + scanner->StatusLbl()->model()->Caption();
            QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);  // continue
        } else if (scan().State() == kScanScanning && site.paths().size() == 5 &&
                   !scan().toDo().empty()) {
            // Stop once the fifth page's links are queued: a stop during its
            // read would leave nothing to do, and the scan would end as
            // finished rather than stopped.
            QTest::mouseClick(scanner->zcAny(2), Qt::LeftButton);  // asks, Yes
            EXPECT_EQ(buttons(), "000 000");
        }
    };
    QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);
    host.onYield = nullptr;
    // While paused, Start serves as Continue, Pause is off, Stop still works and the Base buttons
    // are usable again.
    EXPECT_EQ(whilePaused, "101 111 -*- paused -*-");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Do you want to stop scanning ?");
    EXPECT_EQ(site.paths().size(), 5u);
    EXPECT_EQ(scanner->StatusLbl()->model()->Caption(), "Stopped.");
    EXPECT_EQ(buttons(), "100 111");
}

TEST_F(ScannerWindowTest, BaseButtonsWriteTheBaseBox) {
    setBox(scanner->txtInStart(), "http://h/a/b.html");
    QTest::mouseClick(scanner->txtInBaseCmd(0), Qt::LeftButton);
    EXPECT_EQ(scanner->txtInBase()->text(), QStringLiteral("http://h/a/b.html"));
    QTest::mouseClick(scanner->txtInBaseCmd(1), Qt::LeftButton);
    EXPECT_EQ(scanner->txtInBase()->text(), QStringLiteral("http://h/a/"));
    QTest::mouseClick(scanner->txtInBaseCmd(1), Qt::LeftButton);
    EXPECT_EQ(scanner->txtInBase()->text(), QStringLiteral("http://h/"));
    QTest::mouseClick(scanner->txtInBaseCmd(2), Qt::LeftButton);
    EXPECT_EQ(scanner->txtInBase()->text(), QStringLiteral("http://h/a/"));
    EXPECT_EQ(scan().base(), "http://h/a/");
    // A typed Base is what the crawl tests against.
    setBox(scanner->txtInBase(), "http://typed/");
    EXPECT_EQ(scan().base(), "http://typed/");
}

TEST_F(ScannerWindowTest, CloseAsksWhenIdleAndIsRefusedDuringAScan) {
    int unloaded = 0;
    scanner->onUnloaded = [&] { ++unloaded; };
    host.answers = {MsgResult::No};
    EXPECT_FALSE(scanner->unload());
    EXPECT_TRUE(scanner->isVisible());
    EXPECT_EQ(host.lastText(), "Do you want to close the Scanner ?");
    EXPECT_EQ(host.messages.back().buttons, MsgButtons::YesNo);

    // During a scan the close asks the Stop question and stays refused,
    // whatever the answer.
    bool refused = false;
    host.onYield = [&] {
        if (refused || scan().State() != kScanScanning || site.paths().size() < 2) return;
        host.answers = {MsgResult::Yes};
        // A QCloseEvent starts out accepted, so finding it not accepted afterwards means the
        // window refused it. sendEvent() delivers it before returning, which lets it live on the
        // stack.
        QCloseEvent close;
        QApplication::sendEvent(scanner.get(), &close);
        refused = !close.isAccepted();
        EXPECT_EQ(host.lastText(), "Do you want to stop scanning ?");
    };
    QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);
    host.onYield = nullptr;
    EXPECT_TRUE(refused);
    EXPECT_TRUE(scanner->isVisible());
    EXPECT_EQ(scanner->StatusLbl()->model()->Caption(), "Stopped.");
    // Neither the close answered with No nor the one refused during the scan may report an unload;
    // only the accepted close below does.
    EXPECT_EQ(unloaded, 0);

    host.answers = {MsgResult::Yes};
    EXPECT_TRUE(scanner->unload());
    EXPECT_FALSE(scanner->isVisible());
    EXPECT_EQ(unloaded, 1);
}

TEST_F(ScannerWindowTest, AnInvalidStartPutsTheFocusIntoTheStartBox) {
    setBox(scanner->txtInStart(), "not an address");
    // Puts the focus elsewhere first, so that finding it in the Start box proves it was moved
    // there.
    scanner->txtInBase()->setFocus();
    QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);
    EXPECT_EQ(host.lastText(), kScanNoStartText);
    EXPECT_EQ(scanner->focusWidget(), scanner->txtInStart());
    EXPECT_TRUE(site.paths().empty());
    EXPECT_EQ(c->State(), kStateIdle);
}

TEST_F(ScannerWindowTest, PreferencesOpenAtTheScannerPage) {
    RecordingPreferences prefs;
    c->preferences = &prefs;
    scanner->zmSpref()->trigger();
    // The braces make a list holding the single value 8, not eight elements, so this also checks
    // that the page was opened exactly once.
    EXPECT_EQ(prefs.pages, std::vector<int>{8});
    // prefs is a local, and c lives on until TearDown, so the pointer must not outlast this test.
    c->preferences = nullptr;
}

TEST_F(ScannerWindowTest, TheToDoListScrollsOverTwiceTheScreensWidth) {
    bool looked = false;
    host.onYield = [&] {
        if (looked || scan().toDo().empty()) return;
        // Set before processEvents(), so that if the hook is entered again from there it returns
        // at once.
        looked = true;
        QApplication::processEvents();
        QScrollBar* bar = scanner->lstLnkDo()->horizontalScrollBar();
        const int screen = QGuiApplication::primaryScreen()->geometry().width();
        // A scroll bar's maximum is the content's width less the visible part, so adding the
        // viewport gives the full width. With a 1920 pixel screen and a 300 pixel viewport the
        // maximum would be 3540, and 3540 + 300 = 2 * 1920.
        EXPECT_EQ(bar->maximum() + scanner->lstLnkDo()->viewport()->width(), 2 * screen);
    };
    QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);
    host.onYield = nullptr;
    EXPECT_TRUE(looked);
}

// Opened from the main window, wherever that is, the scanner comes up over
// it and wholly on the screen; a place given before (the user's) is kept.
TEST_F(ScannerWindowTest, OpensOverTheMainWindowWhollyOnTheScreen) {
    const QRect screen = w->screen()->availableGeometry();
    w->resize(360, 300);
    const QSize main = w->frameGeometry().size();
    struct Case {
        const char* name;
        QPoint mainAt;
        bool centred;  // room around the main window: centred over it
    } cases[] = {
        {"in the middle", screen.center() - QPoint(main.width() / 2, main.height() / 2), true},
        {"at the bottom right",
         screen.bottomRight() - QPoint(main.width(), main.height()) + QPoint(1, 1), false},
        {"at the top left", screen.topLeft(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanner.reset();
        w->move(c.mainAt);
        w->activateWindow();
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == w.get(); }));
        open();
        QApplication::processEvents();
        const QRect f = scanner->frameGeometry();
        EXPECT_TRUE(screen.contains(f))
            << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
        EXPECT_TRUE(f.intersects(w->frameGeometry()));
        if (c.centred) EXPECT_LE((f.center() - w->frameGeometry().center()).manhattanLength(), 2);
    }
    scanner.reset();
    scanner = std::make_unique<frmScanner>(
        host, store.values, *env,
        ScannerPictures{tvIcon(TvIcon::Play), tvIcon(TvIcon::Pause), tvIcon(TvIcon::Stop)});
    scanner->move(screen.topLeft() + QPoint(5, 7));
    scanner->show();
    EXPECT_EQ(scanner->pos(), screen.topLeft() + QPoint(5, 7));
    // The rule itself, on a 800 by 600 screen.
    const QRect s(0, 0, 800, 600);
    EXPECT_EQ(frmScanner::PlaceOver({100, 100, 400, 300}, {200, 100}, s), QPoint(200, 200));
    EXPECT_EQ(frmScanner::PlaceOver({600, 500, 200, 100}, {400, 300}, s), QPoint(400, 300));
    EXPECT_EQ(frmScanner::PlaceOver({0, 0, 100, 100}, {400, 300}, s), QPoint(0, 0));
    EXPECT_EQ(frmScanner::PlaceOver({0, 0, 100, 100}, {900, 700}, s), QPoint(0, 0));
}

}  // namespace
}  // namespace tv::uitest
