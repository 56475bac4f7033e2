// The main window's side of the site scanner and the URL info window: F6
// loads and shows the scanner with the main window's boxes and the View menu
// ticks it while it is shown; its close rules hold over the main window's
// close, which a running scan refuses; its Start refuses during a download;
// Info by the List menu, Enter and a double click, and the info window
// following the selection while it is shown, its last result cleared.
#include <QAction>
#include <optional>

#include "scanner/ui/frmscanner.h"
#include "support/scan_site.h"
#include "support/window_support.h"
#include "tools/ui/ctlstatusbar.h"
#include "tools/ui/frminfo.h"

namespace tv::uitest {
namespace {

class ToolWindowsTest : public WindowTest {
  protected:
    void configure(Settings& s) override { s.Scanner_ListTake = false; }
    void SetUp() override {
        WindowTest::SetUp();
        site.start();
        typeAddress(site.url("/site/index.html"));
        c->setBase(site.base());
    }
    // F6 as the user presses it in the main window.
    void pressF6() {
        w->activateWindow();
        ASSERT_TRUE(pumpUntil([&] { return w->isActiveWindow(); }));
        QTest::keyClick(w.get(), Qt::Key_F6);
    }
    bool scannerTicked() {
        w->prepareMenu(QStringLiteral("zmV"));
        return w->item(QStringLiteral("zmVind(3)"))->isChecked();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const MsgBox& box : host.messages) out.push_back(box.text);
        return out;
    }
    void selectRow(int row) { w->ListLinks()->setCurrentIndex(w->listModel()->index(row)); }
    std::string infoBox(QLineEdit* (frmInfo::*box)() const) const {
        return (w->infoWindow()->*box)()->text().toStdString();
    }

    test::ScanSite site;
};

TEST_F(ToolWindowsTest, F6LoadsTheScannerWithTheMainBoxesAndTheMenuTicksItWhileShown) {
    EXPECT_EQ(w->scannerWindow(), nullptr);
    EXPECT_FALSE(scannerTicked());
    EXPECT_TRUE(w->item(QStringLiteral("zmVind(3)"))->isEnabled());

    pressF6();
    frmScanner* scanner = w->scannerWindow();
    ASSERT_NE(scanner, nullptr);
    EXPECT_TRUE(scanner->isVisible());
    EXPECT_EQ(scanner->parentWidget(), nullptr);  // without owner
    EXPECT_FALSE(scanner->isModal());
    EXPECT_EQ(scanner->txtInStart()->text(), Q(site.url("/site/index.html")));
    EXPECT_EQ(scanner->txtInBase()->text(), Q(site.base()));
    EXPECT_FALSE(scanner->zcAny(0)->icon().isNull());  // the main window's pictures
    EXPECT_TRUE(scannerTicked());

    // Loaded but hidden: no tick. F6 shows the same window again.
    scanner->hide();
    EXPECT_FALSE(scannerTicked());
    pressF6();
    EXPECT_EQ(w->scannerWindow(), scanner);
    EXPECT_TRUE(scanner->isVisible());
    EXPECT_TRUE(scannerTicked());
}

TEST_F(ToolWindowsTest, TheScannerUnloadsByItsCloseQuestionAndLoadsAgainWithNewBoxes) {
    pressF6();
    ASSERT_NE(w->scannerWindow(), nullptr);
    host.answers = {MsgResult::No};
    EXPECT_FALSE(w->scannerWindow()->close());
    EXPECT_EQ(host.lastText(), kScanCloseQuestion);
    ASSERT_NE(w->scannerWindow(), nullptr);
    EXPECT_TRUE(scannerTicked());

    host.answers = {MsgResult::Yes};
    EXPECT_TRUE(w->scannerWindow()->close());
    EXPECT_EQ(w->scannerWindow(), nullptr);
    EXPECT_FALSE(c->scanner->loaded());
    EXPECT_FALSE(scannerTicked());

    // A new load takes the main window's boxes as they are now.
    c->setBase(site.url("/tree/"));
    pressF6();
    ASSERT_NE(w->scannerWindow(), nullptr);
    EXPECT_EQ(w->scannerWindow()->txtInBase()->text(), Q(site.url("/tree/")));
}

TEST_F(ToolWindowsTest, TheMainWindowsCloseIsRefusedWhileTheScannerScans) {
    pressF6();
    frmScanner* scanner = w->scannerWindow();
    ASSERT_NE(scanner, nullptr);
    // The quit question Yes, the scanner's Stop question Yes: the scan stops
    // after the current address, and the close is refused all the same.
    std::optional<bool> closedDuringScan;
    host.onYield = [&] {
        if (closedDuringScan || scanner->scan().State() != kScanScanning) return;
        host.answers = {MsgResult::Yes, MsgResult::Yes};
        closedDuringScan = w->close();
    };
    QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);
    host.onYield = nullptr;
    ASSERT_TRUE(closedDuringScan.has_value());
    EXPECT_FALSE(*closedDuringScan);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"do you really want to quit tarvik ?", kScanStopQuestion}));
    EXPECT_FALSE(unloaded);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->scannerWindow(), scanner);
    // Stopped during its first address (the stop may even come before the
    // server has seen the request).
    EXPECT_EQ(scanner->scan().State(), kScanIdle);
    const std::vector<std::string> paths = site.paths();
    EXPECT_LE(paths.size(), 1u);
    for (const std::string& p : paths) EXPECT_EQ(p, "/site/index.html");
    EXPECT_EQ(c->State(), kStateReady);

    // Once the scan has ended the scanner asks its own question and goes.
    host.messages.clear();
    host.answers = {MsgResult::Yes, MsgResult::Yes};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(texts(), (std::vector<std::string>{"do you really want to quit tarvik ?",
                                                 kScanCloseQuestion}));
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(w->scannerWindow(), nullptr);
}

TEST_F(ToolWindowsTest, TheScannersStartRefusesWhileADownloadRuns) {
    pressF6();
    frmScanner* scanner = w->scannerWindow();
    ASSERT_NE(scanner, nullptr);
    // A page over 250,000 bytes comes in many pieces: the download yields
    // between them, and there the user presses the scanner's Start.
    c->links().assign({site.url("/site/big.html")});
    site.forget();
    bool pressed = false;
    std::vector<int> statesAfter;
    host.onYield = [&] {
        if (pressed) {
            statesAfter.push_back(c->State());
            return;
        }
        if (c->State() != kStateDownloading) return;
        pressed = true;
        scanner->zcAny(0)->click();
    };
    QTest::mouseClick(w->zcAny(ZcAny::StartDownload), Qt::LeftButton);
    host.onYield = nullptr;
    ASSERT_TRUE(pressed);
    EXPECT_EQ(scanner->StatusLbl()->model()->Caption(), kScanMainBusyStatus);
    EXPECT_EQ(scanner->scan().State(), kScanIdle);
    ASSERT_FALSE(statesAfter.empty());
    EXPECT_EQ(statesAfter.front(), kStateDownloading);  // the download kept its State
    EXPECT_EQ(site.paths(), std::vector<std::string>{"/site/big.html"});
    EXPECT_TRUE(c->allowed());

    // Idle again, Start scans.
    QTest::mouseClick(scanner->zcAny(0), Qt::LeftButton);
    EXPECT_EQ(scanner->StatusLbl()->model()->Caption(), "Scan finished.");
    EXPECT_GT(site.paths().size(), 1u);
}

TEST_F(ToolWindowsTest, InfoByMenuEnterAndDoubleClickFollowsTheSelectionWhileShown) {
    c->links().assign({"f.zip", "g.zip", "h.zip"});
    const std::string page = c->addressBox().text();
    selectRow(0);
    EXPECT_EQ(w->infoWindow(), nullptr);  // nothing opens it by itself
    w->prepareMenu(QStringLiteral("zmL"));
    QAction* info = w->item(QStringLiteral("zmLIedit(0)"));
    EXPECT_TRUE(info->isEnabled());

    info->trigger();
    ASSERT_NE(w->infoWindow(), nullptr);
    frmInfo* win = w->infoWindow();
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->parentWidget(), w.get());
    EXPECT_EQ(infoBox(&frmInfo::txtUrl), "f.zip");  // as the list holds it
    EXPECT_EQ(infoBox(&frmInfo::txtRef), page);
    EXPECT_EQ(infoBox(&frmInfo::txtBase), site.base());

    // Shown, it follows the selection by keys and by mouse.
    QTest::keyClick(w->ListLinks(), Qt::Key_Down);
    EXPECT_EQ(infoBox(&frmInfo::txtUrl), "g.zip");
    const QRect third = w->ListLinks()->visualRect(w->listModel()->index(2));
    QTest::mouseClick(w->ListLinks()->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(infoBox(&frmInfo::txtUrl), "h.zip");
    // Applied to the row it was opened for.
    win->txtUrl()->selectAll();
    QTest::keyClicks(win->txtUrl(), QStringLiteral("h2.zip"));
    QTest::mouseClick(win->cmd(2), Qt::LeftButton);
    EXPECT_EQ(rows(), (std::vector<std::string>{"f.zip", "g.zip", "h2.zip"}));
    EXPECT_FALSE(win->isVisible());

    // Closed, a new selection opens nothing.
    QTest::keyClick(w->ListLinks(), Qt::Key_Up);
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(c->infoWindow->loaded());

    // Enter on the list.
    QTest::keyClick(w->ListLinks(), Qt::Key_Return);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(infoBox(&frmInfo::txtUrl), "g.zip");
    QTest::mouseClick(win->cmd(3), Qt::LeftButton);
    EXPECT_FALSE(win->isVisible());

    // A double click on a row.
    const QRect first = w->ListLinks()->visualRect(w->listModel()->index(0));
    QTest::mouseDClick(w->ListLinks()->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(infoBox(&frmInfo::txtUrl), "f.zip");

    // The main window's close unloads it.
    host.answers = {MsgResult::Yes};
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(win->isVisible());
}

TEST_F(ToolWindowsTest, TheInfoWindowForgetsTheLastResultWhenTheRowChanges) {
    c->links().assign({"index.html", "b.html"});
    selectRow(0);
    w->prepareMenu(QStringLiteral("zmL"));
    w->item(QStringLiteral("zmLIedit(0)"))->trigger();
    frmInfo* win = w->infoWindow();
    ASSERT_NE(win, nullptr);
    QTest::mouseClick(win->cmd(0), Qt::LeftButton);
    EXPECT_TRUE(win->txt()->toPlainText().startsWith(QStringLiteral("Status:200\n")));

    // The next row's address stands over an empty result until Get Info.
    QTest::keyClick(w->ListLinks(), Qt::Key_Down);
    EXPECT_EQ(infoBox(&frmInfo::txtUrl), "b.html");
    EXPECT_TRUE(win->txt()->toPlainText().isEmpty());
    EXPECT_EQ(win->StatusLbl()->model()->Caption(), kInfoStartStatus);
    QTest::mouseClick(win->cmd(0), Qt::LeftButton);
    EXPECT_TRUE(win->txt()->toPlainText().contains(QStringLiteral("/site/b.html")));
    // The same row again keeps it.
    selectRow(1);
    EXPECT_FALSE(win->txt()->toPlainText().isEmpty());
}

}  // namespace
}  // namespace tv::uitest
