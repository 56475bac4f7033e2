// frmOptionsNew driven through its widgets: every page carries its settings
// through Fill and Store, the parse-option rule, Apply against Ok (the file
// is written on Ok only), Reset keeping a favourite added and not stored,
// the Re-Route page's notice, the About page's check against a loopback
// server, the opener's entries, and the dialog's widening and scroll bar,
// the section captions' contrast and the Dir page's folder chooser.
#include "app/frmoptionsnew.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "reroute/reroute.h"
#include "support/net_support.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "tools/versioncheck.h"
#include "widgets/glist.h"

namespace tv {
namespace {

struct RecordingEnv : PreferencesEnv {
    std::vector<std::string> calls;
    void zmDir_Build() override { calls.push_back("zmDir_Build"); }
    void zmRlist_Build() override { calls.push_back("zmRlist_Build"); }
    void TarvikNetReInit() override { calls.push_back("TarvikNetReInit"); }
    void Interface_Set() override { calls.push_back("Interface_Set"); }
};

// Every setting the pages edit, away from its default.
Settings unusual(const std::string& folder) {
    Settings s;
    s.netsizeforce = s.netsizenull = s.netmimetypeforce = s.netdownloadignoretext = true;
    s.netsizemin = 1536;
    s.netsizemax = 2097152;
    s.netsizemimetype = "text/;image/png";
    s.user_agent = "agent/1.0";
    s.nettimeout = 90000;
    s.netProxyUse = 1;
    s.netProxy = "proxy.example:3128";
    s.netresume = false;
    s.netretrymax = 30;
    s.netpagemax = 1 << 20;
    s.netcookiefile = folder + "cookies.txt";
    s.netnetrc = false;
    s.scanlink = false;
    s.scanimg = s.scanwildsrc = s.scantxthttp = true;
    s.filenaming = 3;
    s.confirmclose = false;
    s.Refiner_AutoShow = false;
    s.Refiner_AutoHide = s.Refiner_AutoApply = true;
    s.Auto_Leech = 1;
    s.Auto_Close = 3;
    s.Auto_BuildBase = 2;
    s.Auto_CBmonitor = s.Auto_CBmonitor_GetChange = true;
    s.savedir = folder;
    s.savedirs = folder + ",/elsewhere/";
    s.ReRouteAutoClose = s.ReRouteAuto = true;
    s.ReRouteDefaultId = ReRouteTargetAt(ReRouteTargetCount() - 1).id;
    s.ReRoute_Aria2Rpc = "http://127.0.0.1:6801/jsonrpc";
    s.ReRoute_Aria2Secret = "s3cret";
    s.ReRoute_Aria2Dir = "/srv/aria2";
    s.Scanner_Cache = 17;
    s.Scanner_ListTake = s.Scanner_LinkCollectAll = false;
    s.Scanner_LevelMode = 2;
    s.Scanner_LevelDepth = 4;
    s.Scanner_ForeignRedirectScan = true;
    s.Scanner_ReadMax = 2000000;
    return s;
}

class PreferencesDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        store.Settings_Defaults(dir.path(), "tarvik");
        services.probe = [this](const std::string& id) {
            probed.push_back(id);
            return id == installed ? 1 : 0;
        };
        services.browserMenu = [](int) { return false; };
    }
    frmOptionsNew& open(int entry = 2) {
        dialog = std::make_unique<frmOptionsNew>(prefs, services, entry);
        dialog->show();
        return *dialog;
    }
    template <class W>
    W* find(const char* name) {
        W* w = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { find<QAbstractButton>(name)->click(); }
    bool written() const { return std::filesystem::exists(store.settingsFile()); }

    test::TempDir dir;
    test::ScriptedHost host;
    SettingsStore store;
    RecordingEnv env;
    Preferences prefs{store, host, env};
    PrefServices services;
    std::vector<std::string> probed;
    std::string installed;
    std::unique_ptr<frmOptionsNew> dialog;
};

TEST_F(PreferencesDialog, EveryPageCarriesItsSettingsThroughFillAndStore) {
    const Settings from = unusual(dir.path());
    store.values = from;
    open();
    // The controls hold the values; a record of defaults under them takes
    // every one back on Apply.
    store.values = Settings{};
    click("cmdSubmit(2)");
    EXPECT_EQ(store.values, from);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(find<QLineEdit>("txtReRouteAria2Secret")->echoMode(), QLineEdit::Password);
    // And the defaults come through the same way.
    dialog.reset();
    store.values = Settings{};
    open();
    store.values = from;
    click("cmdSubmit(2)");
    Settings defaults;
    EXPECT_EQ(store.values.netProxy, defaults.netProxy);
    EXPECT_EQ(store.values.Auto_Close, 0);
    EXPECT_EQ(store.values.filenaming, defaults.filenaming);
    EXPECT_EQ(store.values.ReRouteDefaultId, "");
    EXPECT_EQ(store.values.savedirs, "");
}

// Resuming and the busy servers' wait sit with the other net settings,
// showing their defaults; what is typed is stored on Apply.
TEST_F(PreferencesDialog, ResumeAndRetryOnTheNetEnginePage) {
    open(3);
    auto* resume = find<QCheckBox>("chkCfgNetResume");
    auto* retry = find<QLineEdit>("txtCfgNetRetryMax");
    ASSERT_TRUE(resume && retry);
    EXPECT_TRUE(resume->isChecked());
    EXPECT_EQ(retry->text(), QStringLiteral("120"));
    EXPECT_EQ(resume->parentWidget()->objectName(), QStringLiteral("zTab Net Engine"));
    EXPECT_EQ(retry->parentWidget()->objectName(), QStringLiteral("zTab Net Engine"));
    resume->click();
    retry->setText(QStringLiteral("0 (never)"));
    click("cmdSubmit(2)");
    EXPECT_FALSE(store.values.netresume);
    EXPECT_EQ(store.values.netretrymax, 0);
    EXPECT_EQ(retry->text(), QStringLiteral("0"));
}

// The page limit sits with the other net settings, showing its default in
// bytes; a size with a unit is stored as bytes on Apply.
TEST_F(PreferencesDialog, PageLimitOnTheNetEnginePage) {
    open(3);
    auto* pageMax = find<QLineEdit>("txtCfgNetPageMax");
    ASSERT_TRUE(pageMax);
    EXPECT_EQ(pageMax->text(), QStringLiteral("268435456"));
    EXPECT_EQ(pageMax->parentWidget()->objectName(), QStringLiteral("zTab Net Engine"));
    pageMax->setText(QStringLiteral("64mb"));
    click("cmdSubmit(2)");
    EXPECT_EQ(store.values.netpagemax, 64 << 20);
    EXPECT_EQ(pageMax->text(), QStringLiteral("67108864"));
}

// The logins sit on the Net Engine page; "..." asks the desktop's open
// dialog, starting at the file named, and Cancel keeps the box.
TEST_F(PreferencesDialog, LoginsOnTheNetEnginePage) {
    open(3);
    auto* cookies = find<QLineEdit>("txtCfgNetCookieFile");
    auto* netrc = find<QCheckBox>("chkCfgNetNetrc");
    ASSERT_TRUE(cookies && netrc);
    EXPECT_EQ(cookies->text(), QString());
    EXPECT_TRUE(netrc->isChecked());
    EXPECT_EQ(cookies->parentWidget()->objectName(), QStringLiteral("zTab Net Engine"));
    cookies->setText(QStringLiteral("/old/cookies.txt"));
    host.openChoice = dir / "cookies.txt";
    click("cmdCfgNetCookieFile");
    EXPECT_EQ(host.lastOpenDialog.title, "Cookies file");
    EXPECT_EQ(host.lastOpenDialog.initialPath, "/old/cookies.txt");
    EXPECT_EQ(cookies->text(), QString::fromStdString(dir / "cookies.txt"));
    host.openChoice = std::nullopt;
    click("cmdCfgNetCookieFile");
    EXPECT_EQ(cookies->text(), QString::fromStdString(dir / "cookies.txt"));
    netrc->click();
    click("cmdSubmit(2)");
    EXPECT_EQ(store.values.netcookiefile, dir / "cookies.txt");
    EXPECT_FALSE(store.values.netnetrc);
}

// How much of a page the crawl reads sits on the Scanner page, showing its
// default in bytes; a size with a unit is stored as bytes on Apply.
TEST_F(PreferencesDialog, ReadLimitOnTheScannerPage) {
    open(static_cast<int>(PrefPage::Scanner));
    auto* readMax = find<QLineEdit>("txtCfgScanner_ReadMax");
    ASSERT_TRUE(readMax);
    EXPECT_EQ(readMax->text(), QStringLiteral("250000"));
    EXPECT_EQ(readMax->parentWidget()->objectName(), QStringLiteral("zTab Scanner"));
    readMax->setText(QStringLiteral("4mb"));
    click("cmdSubmit(2)");
    EXPECT_EQ(store.values.Scanner_ReadMax, 4 << 20);
    EXPECT_EQ(readMax->text(), QStringLiteral("4194304"));
}

TEST_F(PreferencesDialog, ParseOptionsKeepOneOn) {
    store.values.scanlink = true;
    store.values.scanimg = true;
    open(4);
    auto* links = find<QCheckBox>("chkCfgScanLink");
    auto* img = find<QCheckBox>("chkCfgScanImg");
    EXPECT_TRUE(links->isEnabled());
    links->click();
    EXPECT_FALSE(links->isChecked());
    img->click();  // no other option left: Links comes back, fixed
    EXPECT_TRUE(links->isChecked());
    EXPECT_FALSE(links->isEnabled());
    find<QCheckBox>("chkCfgScanTxtHttp")->click();
    EXPECT_TRUE(links->isEnabled());
    EXPECT_FALSE(find<QRadioButton>("optCfgFilenaming(4)")->isEnabled());
}

TEST_F(PreferencesDialog, ApplyStoresOkWritesCancelDropsAndEachTellsTheMainWindow) {
    open(3);
    auto* timeout = find<QLineEdit>("txtCfgNetTimeout");
    timeout->setText(QStringLiteral("1m 30s"));
    click("cmdSubmit(2)");
    EXPECT_EQ(store.values.nettimeout, 90000);
    EXPECT_EQ(timeout->text(), QStringLiteral("90000")) << "Apply fills again";
    EXPECT_FALSE(written());
    EXPECT_TRUE(dialog->isVisible());

    timeout->setText(QStringLiteral("2 mins"));
    click("cmdSubmit(1)");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(store.values.nettimeout, 90000);
    EXPECT_FALSE(written());

    open(3);
    auto* agent = find<QLineEdit>("txtCfgBrowser");
    agent->setFocus();
    agent->selectAll();
    QTest::keyClicks(agent, QStringLiteral("other/2"));
    env.calls.clear();
    click("cmdSubmit(0)");
    EXPECT_EQ(store.values.user_agent, "other/2");
    EXPECT_TRUE(written());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(env.calls, (std::vector<std::string>{"zmDir_Build", "zmRlist_Build",
                                                   "TarvikNetReInit", "Interface_Set"}));
    SettingsStore reread;
    reread.Settings_Defaults(dir.path(), "tarvik");
    reread.Settings_Read(store.settingsFile());
    EXPECT_EQ(reread.values.user_agent, "other/2");
    EXPECT_EQ(reread.values.nettimeout, 90000);
}

// A text pasted with CRs into the User Agent box would have written a proxy
// and an aria2 address of its own into the settings file: Ok refuses it with
// the box's message, keeps the old agent, and the file has no such key.
TEST_F(PreferencesDialog, APastedLineBreakIsRefusedOnOk) {
    open(3);
    const std::string before = store.values.user_agent;
    find<QLineEdit>("txtCfgBrowser")
        ->setText(QStringLiteral("Agent/1\rnetProxyUse=1\rnetProxy=attacker:3128"));
    click("cmdSubmit(0)");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Control character in User Agent");
    EXPECT_EQ(store.values.user_agent, before);
    SettingsStore reread;
    reread.Settings_Defaults(dir.path(), "tarvik");
    EXPECT_EQ(reread.values.user_agent, before);
    EXPECT_EQ(reread.values.netProxyUse, 0);
}

TEST_F(PreferencesDialog, ResetKeepsAFavouriteAddedAndNotStored) {
    store.values.savedir = dir.path();
    store.values.savedirs = "/first/";
    open(6);
    auto* box = find<QLineEdit>("cFavDir");
    auto* list = find<QListWidget>("cFavList");
    const std::string added = dir / "new";
    box->setText(QString::fromStdString(added));
    host.answers.push_back(MsgResult::Yes);
    click("cFavCmd(1)");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "Direcotry\r\n" + added + "/\r\ndoes not exists. Do you want to create it ?");
    EXPECT_TRUE(std::filesystem::is_directory(added));
    ASSERT_EQ(list->count(), 2);

    click("cmdSubmit(3)");
    EXPECT_EQ(box->text(), QString::fromStdString(dir.path())) << "the box is back";
    ASSERT_EQ(list->count(), 2) << "the added folder stays";
    EXPECT_EQ(list->item(1)->text(), QString::fromStdString(added + "/"));
    EXPECT_EQ(store.values.savedirs, "/first/");

    list->setCurrentRow(0);
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(box->text(), QStringLiteral("/first/"));
    click("cFavCmd(2)");
    click("cmdSubmit(2)");
    EXPECT_EQ(store.values.savedirs, added + "/");
    EXPECT_EQ(store.values.savedir, "/first/");
}

// "..." asks the desktop's folder chooser (which takes an empty or a new
// folder), not a file dialog; the folder comes back with its "/".
TEST_F(PreferencesDialog, DirPageBrowsesWithTheFolderChooser) {
    store.values.savedir = dir.path() + "/";
    open(6);
    auto* box = find<QLineEdit>("cFavDir");
    const std::string empty = dir / "empty";
    std::filesystem::create_directory(empty);
    host.folderChoice = empty;
    click("cFavCmd(0)");
    EXPECT_EQ(host.lastFolderDialog.first, "Download Folder Favorites");
    EXPECT_EQ(host.lastFolderDialog.second, dir.path() + "/");
    EXPECT_EQ(box->text(), QString::fromStdString(empty + "/"));
    host.folderChoice = std::nullopt;  // Cancel keeps the box
    click("cFavCmd(0)");
    EXPECT_EQ(box->text(), QString::fromStdString(empty + "/"));
}

TEST_F(PreferencesDialog, ReRoutePageTellsWhatIsNotInstalled) {
    const ReRouteTarget& last = ReRouteTargetAt(ReRouteTargetCount() - 1);
    const ReRouteTarget& first = ReRouteTargetAt(0);
    installed = last.id;
    store.values.ReRouteDefaultId = first.id;
    open(7);
    auto* list = find<QListWidget>("cReRouteList");
    auto* notice = find<QWidget>("lblReRouteInfo");
    auto* website = find<QPushButton>("cReRouteCmd(0)");
    EXPECT_EQ(list->count(), ReRouteTargetCount() + 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("(none)"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(find<QCheckBox>("chkReRootAuto")
                    ->toolTip()
                    .startsWith(QString::fromUtf8(kReRouteAfterLnlTip)));
    EXPECT_TRUE(notice->isVisible());

    list->setCurrentRow(list->count() - 1);
    emit list->itemClicked(list->currentItem());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(probed.back(), last.id);
    website->click();
    EXPECT_EQ(host.opened.back(), std::string("http://") + last.website);

    list->setCurrentRow(0);
    emit list->itemClicked(list->currentItem());
    EXPECT_FALSE(website->isEnabled());
    EXPECT_FALSE(notice->isVisible());
    click("cmdSubmit(2)");
    EXPECT_EQ(store.values.ReRouteDefaultId, "");
}

TEST_F(PreferencesDialog, ADefaultTheTableDoesNotListIsKeptUnlessTheUserPicks) {
    for (const char* id : {"fdnl", "leechget"}) {
        ASSERT_LT(ReRouteFind(id), 0) << id;
        store.values.ReRouteDefaultId = id;
        open(2);  // another page: Ok stores every page
        click("cmdSubmit(0)");
        EXPECT_EQ(store.values.ReRouteDefaultId, id);
        open(7);
        auto* list = find<QListWidget>("cReRouteList");
        EXPECT_EQ(list->currentRow(), 0);
        click("cmdSubmit(2)");
        EXPECT_EQ(store.values.ReRouteDefaultId, id);

        // "(none)" clicked, though it was already the current row, clears it.
        const QRect none = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, none.center());
        click("cmdSubmit(0)");
        EXPECT_EQ(store.values.ReRouteDefaultId, "");
    }
    // A row picked by the keys is the user's too.
    store.values.ReRouteDefaultId = "fdnl";
    open(7);
    auto* list = find<QListWidget>("cReRouteList");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    click("cmdSubmit(0)");
    EXPECT_EQ(store.values.ReRouteDefaultId, ReRouteTargetAt(0).id);
}

// The notice follows the current row when the arrow keys move it.
TEST_F(PreferencesDialog, ReRouteNoticeFollowsTheArrowKeys) {
    installed = ReRouteTargetAt(ReRouteTargetCount() - 1).id;
    store.values.ReRouteDefaultId = installed;
    open(7);
    auto* list = find<QListWidget>("cReRouteList");
    auto* notice = find<QWidget>("lblReRouteInfo");
    auto* website = find<QPushButton>("cReRouteCmd(0)");
    ASSERT_EQ(list->currentRow(), list->count() - 1);
    EXPECT_FALSE(notice->isVisible());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), list->count() - 2);
    EXPECT_TRUE(notice->isVisible()) << "the row above is not installed";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_FALSE(notice->isVisible());
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(website->isEnabled()) << "(none) has no website";
}

TEST_F(PreferencesDialog, AboutPageChecksOnlyWhenAsked) {
    nettest::HttpServer server;
    int hits = 0;
    server.srv.Get("/ver.php", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        const std::string place = "127.0.0.1:" + std::to_string(server.port) + "/";
        res.set_content("%versionstrings%\r\nversion=999.0.0\r\nwebserver=" + place +
                            "\r\nweburlver=ver.php\r\nwebhomepage=http://home.example/\r\n"
                            "%versionstrings end%\r\nSee you.\r\n%eof%",
                        "text/plain");
    });
    server.start();
    store.values.webserver = "127.0.0.1:" + std::to_string(server.port) + "/";
    store.values.weburlver = "ver.php";
    open(1);
    auto* text = find<QPlainTextEdit>("verTxt");
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(hits, 0) << "no check without the button";
    EXPECT_EQ(find<QLabel>("lblVersion")->text(),
              QString::fromStdString("version " + ProgramVersion::current().text()));
    click("cmdHomepage(2)");
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(find<QPushButton>("cmdHomepage(2)")->isEnabled());
    EXPECT_EQ(text->toPlainText().toStdString(),
              "A new version (999.0.0) is available. Your Version is " +
                  ProgramVersion::current().text() + ".\n\nSee you.\n");
    click("verLbl");
    EXPECT_FALSE(text->isVisible());
    // The reply came over plain http (the server has no https): its verdict
    // shows, its homepage is not taken.
    const std::string home = Settings{}.webhomepage;
    EXPECT_EQ(store.values.webhomepage, home);
    click("cmdHomepage(0)");
    EXPECT_EQ(host.opened.back(), home);
    // Only a web address is ever handed to the desktop.
    const std::size_t opened = host.opened.size();
    for (const char* other : {"file:///etc/passwd", "javascript:x", "smb://h/s", "/bin/sh"}) {
        store.values.webhomepage = other;
        click("cmdHomepage(0)");
        EXPECT_EQ(host.opened.size(), opened) << other;
    }
    store.values.webhomepage = "HTTPS://home.example/";
    click("cmdHomepage(0)");
    EXPECT_EQ(host.opened.back(), "HTTPS://home.example/");
    click("cmdHomepage(1)");
    EXPECT_EQ(host.opened.back().rfind("mailto:", 0), 0u);
}

// Each section's caption, as painted, stands out from its band at 4.5:1 or
// more: the pages' captions and the open page's.
TEST_F(PreferencesDialog, TheSectionCaptionsAreReadable) {
    open(6);
    QApplication::processEvents();
    const QImage image = dialog->glist()->grab().toImage();
    const GlistModel& m = dialog->list();
    for (int i = 1; i <= kPrefPageCount; ++i) {
        SCOPED_TRACE(PrefPageCaption(static_cast<PrefPage>(i)));
        const int y = m.top(i);
        const QColor band = image.pixelColor(image.width() - 4, y + GlistModel::kRowHeight / 2);
        double best = 1;
        for (int x = m.captionLeft(i); x < m.captionLeft(i) + 40; ++x)
            for (int dy = 2; dy < GlistModel::kRowHeight - 2; ++dy)
                best = std::max(best, ContrastRatio(band, image.pixelColor(x, y + dy)));
        EXPECT_GE(best, 4.5) << band.name().toStdString();
    }
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

TEST_F(PreferencesDialog, TheOpenerOpensItsEntryModally) {
    PreferencesOpener opener(store, host, env, services, nullptr);
    struct Case {
        int entry;
        int open;
    } cases[] = {{1, 1}, {2, 2}, {6, 6}, {7, 7}, {8, 8}, {-1, 2}, {0, 2}};
    for (const Case& c : cases) {
        int seen = 0;
        bool wasOpen = false;
        opener.onOpen = [&](frmOptionsNew& opened) {
            QTimer::singleShot(0, &opened, [&, dialog = &opened] {
                frmOptionsNew& d = *dialog;
                wasOpen = opener.isOpen();
                for (int i = 1; i <= kPrefPageCount; ++i)
                    if (!d.list().collapsed(i)) seen = seen ? -1 : i;
                d.button(PrefButton::Cancel)->click();
            });
        };
        opener.openAt(c.entry);
        EXPECT_TRUE(wasOpen) << c.entry;
        EXPECT_EQ(seen, c.open) << c.entry;
        EXPECT_FALSE(opener.isOpen());
    }
}

// The dialog widens, and its pages and button bar with it, but never gets
// narrower than it opens; the scroll bar follows the height.
TEST_F(PreferencesDialog, TheDialogWidensAndTheScrollBarFollowsTheHeight) {
    open(2);
    const int width = dialog->width();
    dialog->resize(width - 100, dialog->height());
    QApplication::processEvents();
    EXPECT_EQ(dialog->width(), width) << "no narrower than it opens";
    dialog->resize(width + 200, dialog->minimumHeight());
    QApplication::processEvents();
    EXPECT_EQ(dialog->width(), width + 200);
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("zTabCmd"))->width(), width + 200);
    auto* page = dialog->findChild<QWidget*>(QStringLiteral("zTab Download"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->geometry().right(), dialog->glist()->width() - 1);
    EXPECT_EQ(dialog->glist()->width() + dialog->scrollBar()->width(), width + 200);
    dialog->openEntry(6);
    QScrollBar* bar = dialog->scrollBar();
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->maximum(), dialog->glist()->height() - bar->height());
    // The open Dir page is taller than the room below its top: its top
    // went to the top.
    EXPECT_EQ(bar->value(), dialog->list().top(6));
    dialog->resize(width + 200, 2000);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isEnabled());
}

}  // namespace
}  // namespace tv
