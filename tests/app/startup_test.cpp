// The start-up as the program runs it: the Re-Route table is known before
// the settings are read, and the first-start set-up question answered Yes
// switches the browser menu on and shows the outcome.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "core/paths.h"
#include "core/selfsetup.h"
#include "support/loopback.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"

namespace tv {
namespace {

// Yes writes the host manifests (into a home of the test's own) and says
// so; a host that is not there fails, and says that; No switches nothing.
TEST(Startup, FirstStartYesSwitchesTheBrowserMenuOn) {
    const std::filesystem::path saved = std::filesystem::current_path();
    struct Case {
        MsgResult answer;
        bool hostThere;
        const char* outcome;  // nullptr: no outcome box
    } cases[] = {{MsgResult::Yes, true, "Integration succesfull"},
                 {MsgResult::Yes, false, "Integration failed"},
                 {MsgResult::No, true, nullptr}};
    for (const Case& c : cases) {
        test::TempDir dir;
        test::ScriptedHost host;
        host.answers = {c.answer};
        ManifestBrowserMenu menu({dir / "tvie-host", dir / "home", ""});
        if (c.hostThere) {
            test::writeBytes(menu.places.hostPath, "#!/bin/sh\n");
            std::filesystem::permissions(menu.places.hostPath, std::filesystem::perms::owner_all);
        }
        SelfSetup(dir.path(), host,
                  [&host, &menu](int mode) { IntegrateBrowserMenu(host, menu, mode); });
        const bool written = std::filesystem::exists(manifestPaths(menu.places)[0]);
        EXPECT_EQ(written, c.outcome && c.hostThere);
        if (!c.outcome) {
            EXPECT_EQ(host.messages.size(), 1u);
            continue;
        }
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_NE(host.messages[0].text.find("integrate tarvik into your web browser ?"),
                  std::string::npos);
        // A success says where the extension is and how to load it.
        const std::string how = "\r\nNow load the extension in " + (dir / "browser-extension") +
                                " into your web browser";
        EXPECT_EQ(host.messages[1].text.starts_with(std::string(c.outcome) + how), c.hostThere)
            << host.messages[1].text;
        if (!c.hostThere) {
            EXPECT_EQ(host.messages[1].text, c.outcome);
        }
        EXPECT_EQ(host.messages[1].title, kMainCaption);
        EXPECT_EQ(host.messages[1].buttons, MsgButtons::Ok);
    }
    std::filesystem::current_path(saved);
}

// Reading the settings keeps the default target's row only when the table
// was built first; the window's default entry is named after that target.
TEST(Startup, TheReRouteTableIsBuiltBeforeTheSettingsAreRead) {
    const std::filesystem::path saved = std::filesystem::current_path();
    test::TempDir dir;
    std::filesystem::create_directory(dir / "tmp");  // not a first start
    const std::string exe = programFolderInputs().exePath;
    const std::string closedRpc =
        "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/jsonrpc";
    test::writeBytes(dir / (executableBaseName(exe) + ".ini"),
                     "ReRouteDefaultId=wget\r\nReRoute_Aria2Rpc=" + closedRpc + "\r\n");
    std::unique_ptr<Program> p = StartProgram("", dir.path());
    EXPECT_EQ(p->settings.values.ReRouteDefaultRow, 15);
    // The main window's browser-menu link is the program's switch.
    EXPECT_EQ(p->controller->browserMenu, &p->browserMenu);
    // Its downloads keep their resume records in the state folder.
    EXPECT_EQ(p->controller->stateFolder, processStateFolder());
    EXPECT_FALSE(p->controller->stateFolder.empty());
    EXPECT_EQ(p->window->item(QStringLiteral("zmRdef"))->text(),
              QStringLiteral("GNU Wget (Default)"));
    p.reset();
    std::filesystem::current_path(saved);
}

// F4 opens the preferences at the Download page; Apply rebuilds the
// favourites menu, the folder box and the Re-Route menu from what the pages
// stored, and only Ok writes the settings file.
TEST(Startup, ThePreferencesRebuildTheMainWindow) {
    const std::filesystem::path saved = std::filesystem::current_path();
    test::TempDir dir;
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directories(dir / "fav");
    const std::string exe = programFolderInputs().exePath;
    const std::string ini = dir / (executableBaseName(exe) + ".ini");
    const std::string closedRpc =
        "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/jsonrpc";
    test::writeBytes(ini, "ReRouteDefaultId=wget\r\nReRoute_Aria2Rpc=" + closedRpc + "\r\n");
    std::unique_ptr<Program> p = StartProgram("", dir.path());
    frmMain& w = *p->window;
    ASSERT_EQ(p->controller->preferences, p->preferences.get());

    int opened = 0;
    p->preferences->onOpen = [&](frmOptionsNew& shown) {
        QTimer::singleShot(0, &shown, [&, dialog = &shown] {
            frmOptionsNew& d = *dialog;
            for (int i = 1; i <= kPrefPageCount; ++i)
                if (!d.list().collapsed(i)) opened = i;
            auto* box = d.findChild<QLineEdit*>(QStringLiteral("cFavDir"));
            box->setText(QString::fromStdString(dir / "fav/"));
            d.findChild<QAbstractButton*>(QStringLiteral("cFavCmd(1)"))->click();
            auto* targets = d.findChild<QListWidget*>(QStringLiteral("cReRouteList"));
            targets->setCurrentRow(0);
            d.button(PrefButton::Apply)->click();
            d.button(PrefButton::Cancel)->click();
        });
    };
    const std::string before = test::readBytes(ini);
    w.item(QStringLiteral("zmFprefWin"))->trigger();
    EXPECT_EQ(opened, static_cast<int>(PrefPage::Download));
    EXPECT_FALSE(p->preferences->isOpen());
    EXPECT_EQ(p->controller->folderBox().text(), dir / "fav/");
    ASSERT_NE(w.item(QStringLiteral("zmDirList(1)")), nullptr);
    EXPECT_EQ(w.item(QStringLiteral("zmDirList(1)"))->data().toString().toStdString(),
              dir / "fav/");
    EXPECT_EQ(w.item(QStringLiteral("zmRdef"))->text(), QStringLiteral("none (Default)"));
    EXPECT_EQ(test::readBytes(ini), before) << "Apply does not write the settings file";
    p.reset();
    std::filesystem::current_path(saved);
}

// New Process (Ctrl+N) starts the executable again: a second process over
// the same folder, with settings of its own read at its start. The second
// one here stores a favourite with Ok and closes; this one, started before
// it, switches its toolbar on and closes last. The favourite survives this
// one's stale copy, and the toolbar is written beside it.
TEST(Startup, TwoProcessesKeepEachOthersStoredPreferences) {
    const std::filesystem::path saved = std::filesystem::current_path();
    test::TempDir dir;
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directories(dir / "fav");
    const std::string exe = programFolderInputs().exePath;
    const std::string ini = dir / (executableBaseName(exe) + ".ini");
    const std::string closedRpc =
        "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/jsonrpc";
    test::writeBytes(ini, "confirmclose=0\r\nReRoute_Aria2Rpc=" + closedRpc + "\r\n");
    std::unique_ptr<Program> p = StartProgram("", dir.path());
    bool closed = false;
    p->window->onUnloaded = [&closed] { closed = true; };

    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--store-a-favourite"), QString::fromStdString(dir.path())});
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0);
    ASSERT_NE(test::readBytes(ini).find("savedirs=" + (dir / "fav/")), std::string::npos);

    p->controller->toggleToolbar();
    EXPECT_TRUE(p->window->close());
    EXPECT_TRUE(closed);
    SettingsStore reread;
    reread.Settings_Defaults(dir.path(), executableBaseName(exe));
    EXPECT_EQ(reread.values.savedirs, dir / "fav/");
    EXPECT_TRUE(reread.values.Tlb_DownloadDirectory);
    p.reset();
    std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace tv

// The second process of the test above, a whole program over `folder`: adds
// the folder's fav/ as a favourite on the preferences' Download page, Ok,
// and closes. 0 when the favourite was stored.
int StoreAFavouriteAndClose(const std::string& folder) {
    using namespace tv;
    std::unique_ptr<Program> p = StartProgram("", folder);
    const std::string favourite = folder + "fav/";
    p->window->onUnloaded = [] {};
    p->preferences->onOpen = [&favourite](frmOptionsNew& shown) {
        QTimer::singleShot(0, &shown, [&favourite, dialog = &shown] {
            auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("cFavDir"));
            box->setText(QString::fromStdString(favourite));
            dialog->findChild<QAbstractButton*>(QStringLiteral("cFavCmd(1)"))->click();
            dialog->button(PrefButton::Ok)->click();
        });
    };
    p->window->item(QStringLiteral("zmFprefWin"))->trigger();
    const bool stored = p->settings.values.savedirs == favourite;
    return stored && p->window->close() ? 0 : 1;
}
