// The download run as the main window drives it: started by the start button
// and by Auto_Leech on the window's own engine, paused, continued and stopped
// through the buttons, logging into the window's log, asking the file-exists
// question through the window's dialog and ending with its close sequence.
// What the run itself decides is tested in tests/download.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>

#include "download/downloadrun.h"
#include "main/maincontroller.h"
#include "main/maindownload.h"
#include "net/handoffcookies.h"
#include "support/download_server.h"
#include "support/net_support.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "support/writing_beside.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* kQuitQuestion = "do you really want to quit tarvik ?";

// Files under /f/, a 404, a body that stalls after its first piece, and a
// page of links for Get; every request's Referer is noted.
class Server : public test::RefererServer {
  public:
    Server() {
        auto& s = http.srv;
        s.Get(R"(/f/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("data:" + std::string(req.matches[1]), "application/zip");
        });
        // A page that links whatever `to` names.
        s.Get("/links.html", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<a href=\"" + req.get_param_value("to") + "\">x</a>", "text/html");
        });
        // A site behind a login: page and file answer 403 without its cookie.
        s.Get(R"(/members/(.*))", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Cookie").find("sid=s3cret") == std::string::npos) {
                res.status = 403;
                return;
            }
            if (req.matches[1] == "page.html")
                res.set_content("<a href=\"file.zip\">f</a>", "text/html");
            else
                res.set_content("zip", "application/zip");
        });
        s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<a href=\"f/p1.zip\">1</a> <a href=\"f/p2.zip\">2</a>", "text/html");
        });
        http.start();
    }
};

// The window as the run sees it: the States it applied, and its close, which
// runs the close sequence as frmMain's does.
class RecordingView : public MainView {
  public:
    explicit RecordingView(MainController& c) : c_(c) {}
    void stateApplied(int state) override { states.push_back(state); }
    WindowPresence windowPresence() const override { return presence; }
    void closeWindow() override {
        flags.push_back(c_.closingWithoutConfirmation);
        closed.push_back(c_.closeRequested());
    }
    std::vector<int> states;
    std::vector<bool> flags;   // closingWithoutConfirmation at each close
    std::vector<bool> closed;  // what the close sequence answered
    WindowPresence presence = WindowPresence::Active;

  private:
    MainController& c_;
};

// The "Overwrite ?" window: records each question, answers from a script.
class RecordingDialog : public OverwriteLink {
  public:
    int showOverwrite(OverwriteDialog& q) override {
        captions.push_back(q.caption());
        names.push_back(q.txtName);
        infos.push_back(q.InfoLbl());
        if (answers.empty()) return kOverwriteSkip;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<int> answers;
    std::vector<std::string> captions, names, infos;
};

// The desktop's notices: what was shown, and the last one's action.
class RecordingNotifier : public DesktopNotifier {
  public:
    void notify(const std::string& title, const std::string& text,
                std::function<void()> onAction) override {
        notices.push_back(title + " | " + text);
        action = std::move(onAction);
    }
    std::vector<std::string> notices;
    std::function<void()> action;
};

class MainDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UrlSchemesInit();
        store.Settings_Defaults(dir.path(), "tarvik");
        store.values.nettimeout = 5000;
        store.values.confirmclose = true;
        store.values.Refiner_AutoShow = false;
        folder = dir / "dl/";
        fs::create_directories(folder);
        store.values.savedir = folder;
        c = std::make_unique<MainController>(host, store);
        c->load();
        view = std::make_unique<RecordingView>(*c);
        c->setView(view.get());
    }
    void TearDown() override {
        c->setView(nullptr);
        host.onYield = nullptr;
    }
    // A list under the BASE of /f/, from the page `page`.
    void list(std::vector<std::string> rows, const std::string& page = "") {
        c->setAddress(page);
        c->setBase(server.url("/f/"));
        c->links().assign(std::move(rows));
        c->setState(kStateReady);
        view->states.clear();
    }
    std::string file(const std::string& name) const { return test::readBytes(folder + name); }
    bool exists(const std::string& name) const { return fs::exists(folder + name); }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (!e.is_directory()) out.push_back(fs::relative(e.path(), folder).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string status() const { return c->statusBar().Caption(); }
    bool asked(const std::string& text) const {
        for (const MsgBox& m : host.messages)
            if (m.text == text) return true;
        return false;
    }

    nettest::Watchdog watchdog{20s};
    Server server;
    test::TempDir dir;
    std::string folder;
    test::ScriptedHost host;
    SettingsStore store;
    std::unique_ptr<MainController> c;
    std::unique_ptr<RecordingView> view;
};

TEST_F(MainDownloadTest, StartButtonDownloadsTheListIntoTheFolder) {
    list({"a.zip", server.url("/f/b.zip")}, "http://page.example/list.html");
    std::vector<std::string> seen;
    c->statusBar().onRedraw = [&] { seen.push_back(c->statusBar().Caption()); };
    c->startDownload();
    c->statusBar().onRedraw = nullptr;
    // The strip names the file among the run's rows, not the engine's bytes.
    auto saw = [&](const std::string& start) {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const std::string& t) { return t.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(saw("File 2 of 2: 10 B of 10 B")) << ::testing::PrintToString(seen);
    EXPECT_FALSE(saw("reading url:")) << ::testing::PrintToString(seen);
    EXPECT_EQ(files(), (std::vector<std::string>{"a.zip", "b.zip"}));
    EXPECT_EQ(file("a.zip"), "data:a.zip");
    EXPECT_EQ(status(), "download finished. 0 error(s)");
    EXPECT_EQ(c->statusBar().Mode(), 0);
    EXPECT_EQ(c->statusBar().steps(), 2);
    EXPECT_EQ(c->State(), kStateIdle);
    EXPECT_EQ(view->states, (std::vector<int>{kStateDownloading, kStateIdle}));
    EXPECT_EQ(c->links().selected(), 1);
    // The address box is the Referer; the settings were saved at the start.
    EXPECT_EQ(server.referers(), std::vector<std::string>(2, "http://page.example/list.html"));
    EXPECT_NE(test::readBytes(store.settingsFile()).find("savedir=" + folder), std::string::npos);
    EXPECT_FALSE(c->log().loaded());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(view->closed.empty());
}

// Rows a Get or a browser hand-off of a remote page brought are as hostile as
// the page: their local files stay text. Once the user clears the list and
// puts in rows of their own, a local file is copied again.
TEST_F(MainDownloadTest, ARemotePagesLocalFilesAreNotCopiedUntilTheUserReplacesTheList) {
    test::writeBytes(dir / "secret.txt", "private");
    const std::string local = "file://" + (dir / "secret.txt");
    const std::string refused =
        "Error: a local file is not opened for links from a remote page - Url: " + local + "\r\n";
    const std::function<void()> fills[] = {
        [&] {
            c->setAddress(server.url("/links.html?to=" + local));
            c->cGo_Click();
        },
        [&] {
            test::writeBytes(dir / "tarvik.l00", "<a href=\"" + local + "\">x</a>");
            c->CommandLine_Do("/u:" + server.url("/list.html") + "/s:tarvik.l00");
        },
    };
    for (const auto& fill : fills) {
        c->TvCommand(Cmd::ListClear);
        c->log().Clear();
        fill();
        ASSERT_EQ(c->links().rows(), std::vector<std::string>{local});
        c->startDownload();
        EXPECT_TRUE(files().empty());
        EXPECT_EQ(c->log().text(), refused);
        EXPECT_EQ(status(), "download finished. 1 error(s)");
    }

    c->TvCommand(Cmd::ListClear);
    host.setClipboard(local);
    c->TvCommand(Cmd::Paste);
    c->startDownload();
    EXPECT_EQ(file("secret.txt"), "private");
}

TEST_F(MainDownloadTest, AutoLeechDownloadsWhatGetFound) {
    store.values.Auto_Leech = 1;
    store.values.Auto_BuildBase = 1;
    c->setAddress(server.url("/page.html"));
    c->cGo_Click();
    EXPECT_EQ(files(), (std::vector<std::string>{"p1.zip", "p2.zip"}));
    EXPECT_EQ(status(), "download finished. 0 error(s)");
    EXPECT_EQ(server.referers(), std::vector<std::string>(2, server.url("/page.html")));
}

// The cookies a browser hand-off brings open a site's login for this
// window's Get and downloads, from both entries; they are never written to a
// file of tarvik's. Cookies meant for another command line are not taken,
// and the file answers 403.
TEST_F(MainDownloadTest, AHandOffsCookiesOpenTheLoginForTheWindowsGetAndDownloads) {
    store.values.Auto_Leech = 1;
    store.values.Auto_BuildBase = 1;
    const std::string page = server.url("/members/page.html");
    const std::string handOff = "/u:" + page + "/s:tarvik.l00";
    const std::string line = "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\ts3cret";
    struct Case {
        std::string commandLine, boundTo;
        bool opens;
    } cases[] = {
        {page, page, true},
        {handOff, handOff, true},
        {page, handOff, false},
        {handOff, "/u:" + page + "/s:tarvik.l01", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.commandLine + " | " + k.boundTo);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c->log().Clear();
        c->net().setSessionCookies({});
        c->TarvikNetReInit();
        const std::string cookies = dir / "tarvik.c03";
        test::writeBytes(cookies, HandOffCookiesText(k.boundTo, {line}));
        fs::permissions(cookies, fs::perms::owner_read | fs::perms::owner_write);
        if (k.commandLine == handOff)
            test::writeBytes(dir / "tarvik.l00", "<a href=\"file.zip\">f</a>");
        c->CommandLine_Do(k.commandLine, "tarvik.c03");
        EXPECT_FALSE(fs::exists(cookies));
        // A hand-off's rows wait for the start button; the page's Get starts it.
        if (k.commandLine == handOff && c->State() == kStateReady) c->startDownload();
        if (k.opens) {
            EXPECT_EQ(files(), std::vector<std::string>{"file.zip"});
        } else {
            EXPECT_TRUE(files().empty());
            if (k.commandLine == handOff)
                EXPECT_EQ(c->log().text(), "Error: Http Code not OK (200):403 - Url: " +
                                               server.url("/members/file.zip") + "\r\n");
        }
    }
    // The settings, histories and every other file of tarvik's hold no cookie.
    c->closeRequested();
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file())
            EXPECT_EQ(test::readBytes(e.path().string()).find("s3cret"), std::string::npos)
                << e.path();
}

TEST_F(MainDownloadTest, FailuresGoIntoTheLogAndShowIt) {
    const std::string missing = server.url("/missing");
    list({missing, "b.zip"});
    c->setBase("files/");  // a BASE that is no full address leaves b.zip as it is
    c->startDownload();
    EXPECT_EQ(c->log().text(),
              "Error: Invalid Url (probably base is missing) Url: b.zip\r\n"
              "Error: Http Code not OK (200):404 - Url: " +
                  missing + "\r\n");
    EXPECT_TRUE(c->log().loaded());
    EXPECT_TRUE(c->log().LogVisible());
    EXPECT_EQ(status(), "download finished. 2 error(s)");
    EXPECT_TRUE(files().empty());
}

TEST_F(MainDownloadTest, RelativeRowsWithoutABaseStopTheRunBeforeAnyRequest) {
    list({server.url("/f/a.zip"), "b.zip", " ", "c/d.zip"});
    c->setBase("");
    c->startDownload();
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"2 rows are relative and there is no BASE"}));
    EXPECT_EQ(c->log().text(), "2 rows are relative and there is no BASE\r\n");
    EXPECT_TRUE(server.referers().empty());
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(c->State(), kStateReady);
    EXPECT_TRUE(view->states.empty());  // the run never started
}

TEST_F(MainDownloadTest, TheEndIsNotifiedWhenTheWindowIsOutOfSightAndItsActionOpensTheFolder) {
    RecordingNotifier notifier;
    c->notifier = &notifier;
    const struct {
        WindowPresence presence;
        bool notified;
    } cases[] = {{WindowPresence::Active, false},
                 {WindowPresence::Inactive, true},
                 {WindowPresence::Minimised, true},
                 {WindowPresence::InTray, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.presence));
        notifier.notices.clear();
        notifier.action = nullptr;
        view->presence = k.presence;
        fs::remove(folder + "a.zip");  // a file of the last case would be skipped
        list({"a.zip", "http://127.0.0.1:1/refused"});
        c->startDownload();
        EXPECT_EQ(status(), "download finished. 1 error(s)");
        if (!k.notified) {
            EXPECT_TRUE(notifier.notices.empty());
            continue;
        }
        EXPECT_EQ(notifier.notices, std::vector<std::string>{
                                        "tarvik - the handy tool | download finished. 1 error(s)"});
        // The folder the run wrote into, even once the box names another.
        host.opened.clear();
        c->setFolderFromUser(dir / "elsewhere/");
        ASSERT_TRUE(notifier.action);
        notifier.action();
        EXPECT_EQ(host.opened, std::vector<std::string>{folder});
        c->setFolderFromUser(folder);
    }
    c->notifier = nullptr;
}

TEST(MainWindowCaption, TheProgressOnlyWhileAwayDuringARun) {
    const std::string name = "tarvik - the handy tool";
    const std::string file = "File 1 of 2: 5 B, 1.00 kB/s";
    struct Case {
        WindowPresence presence;
        int state;
        std::string status, caption;
    };
    const Case cases[] = {
        {WindowPresence::Minimised, kStateDownloading, file, file + " - " + name},
        {WindowPresence::InTray, kStatePauseRequested, file, file + " - " + name},
        {WindowPresence::Minimised, kStatePaused, "Paused", "Paused - " + name},
        {WindowPresence::Minimised, kStateStopping, file, file + " - " + name},
        {WindowPresence::Active, kStateDownloading, file, name},
        {WindowPresence::Inactive, kStateDownloading, file, name},
        {WindowPresence::Minimised, kStateIdle, "download finished. 0 error(s)", name},
        {WindowPresence::Minimised, kStateBusy, "reading url: 5 bytes read", name},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MainWindowCaption(k.presence, k.state, k.status), k.caption) << k.status;
}

TEST_F(MainDownloadTest, EmptyListIsRefusedWithItsMessage) {
    c->startDownload();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "There are no links to be downloaded ! You first have to get an URL before "
              "downloading.");
    EXPECT_EQ(host.messages[0].title, kMainCaption);
    EXPECT_TRUE(view->states.empty());  // no run
    EXPECT_FALSE(fs::exists(store.settingsFile()));
    EXPECT_EQ(status(), "Ready (0 Links)");
}

// Pause takes effect after the running entry; while paused, Continue and Stop
// are the buttons that work, and Continue goes on with the next entry. A list
// cleared while paused ends the run when it goes on.
TEST_F(MainDownloadTest, PauseAndContinueBetweenEntries) {
    for (bool clearWhilePaused : {false, true}) {
        SCOPED_TRACE(clearWhilePaused);
        fs::remove_all(folder);
        fs::create_directories(folder);
        list({"a.zip", "b.zip", "c.zip"});
        bool paused = false;
        int pausedYields = 0;
        std::vector<std::string> filesWhilePaused;
        bool startOn = false, pauseOn = true, stopOn = false;
        host.onYield = [&] {
            if (c->State() == kStateDownloading && !paused && exists("a.zip")) {
                paused = true;
                c->pauseDownload();
            } else if (c->State() == kStatePaused && ++pausedYields == 16) {
                filesWhilePaused = files();
                startOn = c->controlEnabled(StateControl::StartDownload);
                pauseOn = c->controlEnabled(StateControl::PauseDownload);
                stopOn = c->controlEnabled(StateControl::StopDownload);
                if (clearWhilePaused) c->clearAll();
                c->startDownload();  // Continue
            }
        };
        const int hitsBefore = server.hits();
        c->startDownload();
        host.onYield = nullptr;
        EXPECT_GE(pausedYields, 16);
        EXPECT_EQ(filesWhilePaused, std::vector<std::string>{"a.zip"});
        EXPECT_TRUE(startOn);
        EXPECT_FALSE(pauseOn);
        EXPECT_TRUE(stopOn);
        EXPECT_EQ(view->states.front(), kStateDownloading);
        EXPECT_EQ(std::vector<int>(view->states.begin() + 1, view->states.begin() + 4),
                  (std::vector<int>{kStatePauseRequested, kStatePaused, kStateDownloading}));
        EXPECT_EQ(view->states.back(), kStateIdle);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(status(), "download finished. 0 error(s)");
        if (clearWhilePaused) {
            EXPECT_EQ(files(), std::vector<std::string>{"a.zip"});
            EXPECT_EQ(server.hits() - hitsBefore, 1);
        } else {
            EXPECT_EQ(files(), (std::vector<std::string>{"a.zip", "b.zip", "c.zip"}));
        }
    }
}

// Stop answered Yes during a read: the read ends, the entry is an error, no
// file stands under its name or a temporary one, the rest of the list is not
// fetched, and Auto_Close does not close.
TEST_F(MainDownloadTest, StopDuringAReadLeavesNoFileAndDoesNotClose) {
    store.values.Auto_Close = 3;
    const std::string slow = server.url("/slow");
    list({slow, "after.zip"});
    auto partial = [&] { return test::writingBeside(folder); };
    bool stopped = false;
    host.onYield = [&] {
        if (!stopped && c->State() == kStateDownloading && partial()) {
            stopped = true;
            host.answers = {MsgResult::Yes};
            c->stopDownload();
        }
    };
    c->startDownload();
    host.onYield = nullptr;
    server.release.open();
    ASSERT_TRUE(stopped);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Do you want to stop your current Download ?");
    EXPECT_EQ(host.messages[0].title, "Stop pressed");
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(host.messages[0].defaultButton, 2);
    EXPECT_TRUE(files().empty()) << ::testing::PrintToString(files());
    EXPECT_EQ(c->log().text(), "Error: " + c->net().NetError() + " - Url: " + slow + "\r\n");
    EXPECT_EQ(server.hits(), 1);
    EXPECT_EQ(view->states, (std::vector<int>{kStateDownloading, kStateStopRequested,
                                              kStateStopping, kStateIdle}));
    EXPECT_EQ(status(), "download stopped. 1 error(s)");
    EXPECT_TRUE(view->closed.empty());
}

// Quitting during a read (the close sequence answered Yes, or Terminate):
// the window ends the process as soon as that returns, so by then the
// temporary file of the running download is gone.
TEST_F(MainDownloadTest, QuittingDuringAReadRemovesTheTemporaryFile) {
    struct Case {
        const char* what;
        std::function<bool(MainController&)> quit;
    };
    const Case cases[] = {
        {"close", [](MainController& m) { return m.closeRequested(); }},
        {"terminate", [](MainController& m) { return m.Terminate(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string slow = server.url("/slow");
        list({slow});
        auto partial = [&] { return test::writingBeside(folder); };
        bool quit = false, sawPartial = false;
        std::vector<std::string> left = {"not asked"};
        host.onYield = [&] {
            if (left.empty() || left[0] != "not asked" || !partial()) return;
            sawPartial = true;
            host.answers = {MsgResult::Yes};
            quit = k.quit(*c);
            left = files();
            c->net().NetUrlReadStop();  // the process would have ended here
        };
        c->startDownload();  // the next run opens a session of its own
        host.onYield = nullptr;
        EXPECT_TRUE(sawPartial);
        EXPECT_TRUE(quit);
        EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
        EXPECT_TRUE(files().empty()) << ::testing::PrintToString(files());
    }
}

// Auto_Close ends through the close sequence without the quit question; a
// later close by the user asks again.
TEST_F(MainDownloadTest, AutoCloseWithAndWithoutErrors) {
    struct Case {
        int autoClose;
        bool withError;
        bool closes;
    };
    const Case cases[] = {
        {1, false, true}, {1, true, false}, {3, true, true}, {3, false, true}, {0, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.autoClose * 10 + k.withError);
        store.values.Auto_Close = k.autoClose;
        host.messages.clear();
        view->flags.clear();
        view->closed.clear();
        list({"a.zip", k.withError ? server.url("/missing") : "b.zip"});
        c->startDownload();
        EXPECT_EQ(view->closed, k.closes ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(view->flags, k.closes ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_FALSE(asked(kQuitQuestion));
        EXPECT_FALSE(c->closingWithoutConfirmation);
    }
    host.answers = {MsgResult::No};
    EXPECT_FALSE(c->closeRequested());
    EXPECT_TRUE(asked(kQuitQuestion));
}

TEST_F(MainDownloadTest, FileExistsQuestionGoesToTheWindowsDialog) {
    RecordingDialog dialog;
    c->overwrite = &dialog;
    test::writeBytes(folder + "n.zip", "old");
    test::writeBytes(folder + "m.zip", "old");
    dialog.answers = {kOverwriteOverwrite, kOverwriteSkip};
    list({"n.zip", "m.zip"});
    c->startDownload();
    EXPECT_EQ(dialog.captions,
              (std::vector<std::string>{"Overwrite 'n.zip' ?", "Overwrite 'm.zip' ?"}));
    EXPECT_EQ(dialog.names, (std::vector<std::string>{folder + "n.zip", folder + "m.zip"}));
    EXPECT_EQ(dialog.infos.front(), "Current:\r\n3 bytes\r\nNew:\r\n10 bytes");
    EXPECT_EQ(file("n.zip"), "data:n.zip");
    EXPECT_EQ(file("m.zip"), "old");
    EXPECT_EQ(status(), "download finished. 0 error(s), 1 skipped");

    // A controller without a window has nobody to ask: the file is kept.
    c->overwrite = nullptr;
    list({"m.zip"});
    c->startDownload();
    EXPECT_EQ(file("m.zip"), "old");
    EXPECT_EQ(status(), "download finished. 0 error(s), 1 skipped");
}

}  // namespace
}  // namespace tv
