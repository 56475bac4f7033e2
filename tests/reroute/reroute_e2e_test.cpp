// Re-Route end to end: a real aria2c and a real wget, started on loopback by
// the test, get three addresses of a loopback file server through
// ReRouteList, through the main window's controller and through
// tarvik-grab --reroute; the files must arrive in the download folder
// (aria2's: its own --dir or ReRoute_Aria2Dir), fetched with the page
// address as Referer, and the line that says how it ended must name the
// count and the target. A wrong secret is reported. Every wait is bounded; only processes this test
// started are ended, by their pid.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "main/maincontroller.h"
#include "reroute/reroute.h"
#include "reroute/reroutecontroller.h"
#include "support/aria2_process.h"
#include "support/download_server.h"
#include "support/net_support.h"
#include "support/reroute_fakes.h"
#include "support/run_grab.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char kSecret[] = "tarvik-test-secret";

// Three files under /d/, each body telling its name.
class FileServer : public test::RefererServer {
  public:
    FileServer() {
        http.srv.Get(R"(/d/(f\d\.bin))",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         note(req);
                         res.set_content(body(req.matches[1]), "application/octet-stream");
                     });
        http.start();
    }
    static std::string body(const std::string& name) { return std::string(5000, 'x') + name; }
    std::string page() const { return url("/d/page.html"); }
};

const std::vector<std::string> kRows = {"f1.bin", "f2.bin", "f3.bin"};

// Waits (bounded) until every file is in `dir` with its body.
bool filesArrived(const std::string& dir) {
    for (int i = 0; i < 1500; ++i) {
        bool all = true;
        for (const std::string& f : kRows)
            all = all && test::readBytes(dir + f) == FileServer::body(f);
        if (all) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The paths of the downloads aria2 has finished, once all three are done
// (bounded); fewer when they did not finish in time.
std::vector<std::string> finishedPaths(test::Aria2Process& aria2) {
    std::vector<std::string> paths;
    for (int i = 0; i < 1500 && paths.size() < kRows.size(); ++i) {
        paths.clear();
        Aria2Answer a = aria2.call("aria2.tellStopped", nlohmann::json::array({0, 100, {"files"}}));
        if (a.ok())
            for (const nlohmann::json& d : a.result)
                for (const nlohmann::json& f : d["files"]) paths.push_back(f["path"]);
        if (paths.size() < kRows.size()) std::this_thread::sleep_for(10ms);
    }
    return paths;
}

// Ends (by pid) every process whose command line names `unique` (a folder only
// this test made), i.e. a wget that this test had tarvik-grab start.
void endProcessesNaming(const std::string& unique) {
    // Only wget processes that the tarvik-grab of this test started (their
    // command line names this test's folder). Processes come and go while
    // /proc is listed: an entry that vanished is skipped.
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmd;
        try {
            // A read of an exited process's cmdline fails with ESRCH, which
            // the file buffer throws.
            std::ifstream f(it->path() / "cmdline", std::ios::binary);
            cmd.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            continue;
        }
        if (cmd.find(unique) != std::string::npos && cmd.rfind("wget", 0) == 0)
            ::kill(std::stoi(name), SIGKILL);
    }
}

class ReRouteEndToEnd : public ::testing::Test {
  protected:
    ReRouteEndToEnd() {
        UrlSchemesInit();
        test::pretendPrograms(host);
        fs::create_directories(dir / "got");
        folder = dir / "got/";
        env.rows = kRows;
        env.page = server.page();
        env.baseText = server.url("/d/");
        env.folder = folder;
    }
    ~ReRouteEndToEnd() override {
        for (int pid : host.pids) ::kill(pid, SIGKILL);
        endProcessesNaming(dir.path());
    }
    // A settings file for tarvik-grab and a page with the three links.
    std::string grabArgs(const std::string& id, const std::string& secret, const std::string& rpc) {
        test::writeBytes(dir / "tarvik.ini", "savedir=" + folder + "\r\nReRoute_Aria2Rpc=" + rpc +
                                                 "\r\nReRoute_Aria2Secret=" + secret +
                                                 "\r\nReRoute_Aria2Dir=" + folder + "\r\n");
        std::string html;
        for (const std::string& r : kRows) html += "<a href=\"" + r + "\">" + r + "</a>\n";
        test::writeBytes(dir / "page.html", html);
        return "--reroute " + id + " --settings " + dir / "tarvik.ini" + " --base " +
               server.page() + " " + dir / "page.html" + " 2>" + dir / "stderr.txt";
    }
    void expectReferers() {
        std::vector<std::string> refs = server.referers();
        EXPECT_GE(refs.size(), 3u);
        for (const std::string& r : refs) EXPECT_EQ(r, server.page());
    }

    nettest::Watchdog watchdog{60s};
    FileServer server;
    test::TempDir dir;
    std::string folder;
    test::ScriptedHost host;
    Settings settings;
    test::TestEnv env;
};

TEST_F(ReRouteEndToEnd, Aria2DownloadsTheListWithTheReferer) {
    test::Aria2Process aria2(kSecret, dir.path());
    ASSERT_TRUE(aria2.ready()) << "aria2c did not start (scripts/deps.sh test installs it)";
    settings.ReRoute_Aria2Rpc = aria2.endpoint();
    settings.ReRoute_Aria2Secret = kSecret;
    settings.ReRoute_Aria2Dir = folder;
    settings.ReRouteAutoClose = true;
    ReRoute r(host, settings, env);
    EXPECT_EQ(r.probe("aria2"), 1);
    ReRouteListResult res = r.ReRouteList("aria2");
    EXPECT_EQ(res.last, 2);
    EXPECT_TRUE(res.everyRowTaken);
    EXPECT_EQ(res.taken, 3u);
    EXPECT_EQ(res.line, "Re-Routed 3 links to aria2 (JSON-RPC)");
    EXPECT_EQ(env.closes, 1);
    EXPECT_TRUE(env.log.empty()) << env.log.front();
    EXPECT_TRUE(filesArrived(folder));
    expectReferers();
}

// aria2 saves into ReRoute_Aria2Dir, a path on its own machine, or, when
// that is empty, into the --dir it was started with; tarvik's download
// folder (a path on this machine) is never sent, and no slash is doubled.
TEST_F(ReRouteEndToEnd, Aria2SavesIntoItsOwnFolderOrTheOneTheSettingNames) {
    const struct {
        const char* setting;  // under the test's folder; empty: none
        const char* arrives;  // under the test's folder
    } cases[] = {{"", "own/"}, {"chosen/", "chosen/"}, {"chosen2", "chosen2/"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.setting);
        fs::create_directories(dir / k.arrives);
        test::Aria2Process aria2(kSecret, dir / "own");
        ASSERT_TRUE(aria2.ready());
        settings.ReRoute_Aria2Rpc = aria2.endpoint();
        settings.ReRoute_Aria2Secret = kSecret;
        settings.ReRoute_Aria2Dir = *k.setting ? dir / k.setting : std::string();
        ReRoute r(host, settings, env);
        EXPECT_EQ(r.ReRouteList("aria2").line, "Re-Routed 3 links to aria2 (JSON-RPC)");
        EXPECT_TRUE(filesArrived(dir / k.arrives));
        const std::vector<std::string> paths = finishedPaths(aria2);
        EXPECT_EQ(paths.size(), kRows.size());
        for (const std::string& p : paths) {
            EXPECT_EQ(p.rfind(dir / k.arrives, 0), 0u) << p;
            EXPECT_EQ(p.find("//"), std::string::npos) << p;
        }
        for (const std::string& f : kRows) {
            EXPECT_FALSE(fs::exists(folder + f)) << f;
            fs::remove(dir / k.arrives + f);
        }
    }
}

TEST_F(ReRouteEndToEnd, Aria2WithAWrongSecretIsReportedAndTakesNothing) {
    test::Aria2Process aria2(kSecret, dir.path());
    ASSERT_TRUE(aria2.ready());
    settings.ReRoute_Aria2Rpc = aria2.endpoint();
    settings.ReRoute_Aria2Secret = "wrong-secret";
    settings.ReRouteAutoClose = true;
    ReRoute r(host, settings, env);
    EXPECT_EQ(r.probe("aria2"), 1);  // it is there; the hand-over tells what is wrong
    ReRouteListResult res = r.ReRouteList("aria2");
    EXPECT_EQ(res.last, 0);
    EXPECT_EQ(res.line, "Re-Route to aria2 (JSON-RPC) failed: aria2 at " + aria2.endpoint() +
                            " refused the list: Unauthorized");
    EXPECT_EQ(env.closes, 0);
    ASSERT_EQ(env.log.size(), 1u);
    EXPECT_EQ(env.log[0],
              "Error: aria2 at " + aria2.endpoint() + " refused the list: Unauthorized");
    EXPECT_EQ(aria2.stat("numWaiting") + aria2.stat("numActive") + aria2.stat("numStopped"), 0);
    EXPECT_EQ(server.hits(), 0);
}

TEST_F(ReRouteEndToEnd, GrabHandsTheListToAria2) {
    test::Aria2Process aria2(kSecret, dir.path());
    ASSERT_TRUE(aria2.ready());
    test::GrabRun run = test::runGrab(grabArgs("aria2", kSecret, aria2.endpoint()));
    EXPECT_EQ(run.status, 0) << test::readBytes(dir / "stderr.txt");
    EXPECT_EQ(run.out, "re-routed 3 row(s) to aria2\n");
    EXPECT_EQ(test::readBytes(dir / "stderr.txt"), "Re-Routed 3 links to aria2 (JSON-RPC)\n");
    EXPECT_TRUE(filesArrived(folder));
    expectReferers();

    // A wrong secret: nothing taken, aria2's word for it on standard error.
    run = test::runGrab(grabArgs("aria2", "wrong-secret", aria2.endpoint()));
    EXPECT_EQ(run.status, 1);
    const std::string err = test::readBytes(dir / "stderr.txt");
    EXPECT_NE(err.find("\nRe-Route to aria2 (JSON-RPC) failed: aria2 at " + aria2.endpoint() +
                       " refused the list: Unauthorized\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("wrong-secret"), std::string::npos) << err;
}

// The page address with user information and a fragment: wget, started by
// tarvik-grab, sends the Referer without them, read from its private file.
TEST_F(ReRouteEndToEnd, GrabHandsWgetACleanReferer) {
    std::string args = grabArgs("wget", kSecret, "http://127.0.0.1:1/jsonrpc");
    const std::string page = server.page();
    const std::string dirty = "http://alice:pw@" + page.substr(7) + "#part";
    const std::string plain = "--base " + page + " ";
    ASSERT_NE(args.find(plain), std::string::npos);
    args.replace(args.find(plain), plain.size(), "--base '" + dirty + "' ");
    test::GrabRun run = test::runGrab(args);
    EXPECT_EQ(run.status, 0) << test::readBytes(dir / "stderr.txt");
    EXPECT_EQ(run.out, "re-routed 3 row(s) to wget\n");
    EXPECT_TRUE(filesArrived(folder));
    expectReferers();
}

TEST_F(ReRouteEndToEnd, GrabExitsTwoForAnUnknownOrUninstalledTarget) {
    const struct {
        const char* id;
        const char* says;
    } cases[] = {
        {"no-such-target", "Re-Route target no-such-target is unknown (probe answered -1)"},
        {"fdm", "Re-Route target fdm is not installed (probe answered 0)"},
        {"aria2", "Re-Route target aria2 is not installed (probe answered 0): no answer from "},
    };
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/jsonrpc";
    for (const auto& c : cases) {
        test::GrabRun run = test::runGrab(grabArgs(c.id, kSecret, closed));
        EXPECT_EQ(run.status, 2) << c.id;
        EXPECT_NE(test::readBytes(dir / "stderr.txt").find(c.says), std::string::npos) << c.id;
    }
    EXPECT_EQ(server.hits(), 0);
}

TEST_F(ReRouteEndToEnd, WgetDownloadsTheListWithTheReferer) {
    host.reallyStart = true;
    ReRoute r(host, settings, env);
    ASSERT_EQ(r.probe("wget"), 1) << "wget is not installed (scripts/deps.sh test installs it)";
    ReRouteListResult res = r.ReRouteList("wget");
    EXPECT_EQ(res.last, 2);
    EXPECT_TRUE(res.everyRowTaken);
    ASSERT_EQ(host.pids.size(), 1u);
    EXPECT_TRUE(filesArrived(folder));
    expectReferers();
}

// The main window's side: its menu built with aria2 answering, the aria2
// item chosen; then a hand-off from the browser with the automatic Re-Route
// to wget as the default.
TEST_F(ReRouteEndToEnd, TheMenuAndTheHandOffReachTheRealTargets) {
    test::Aria2Process aria2(kSecret, dir.path());
    ASSERT_TRUE(aria2.ready());
    SettingsStore store;
    store.Settings_Defaults(dir / "program/", "tarvik");
    store.values.ReRoute_Aria2Rpc = aria2.endpoint();
    store.values.ReRoute_Aria2Secret = kSecret;
    store.values.ReRoute_Aria2Dir = folder;
    host.reallyStart = true;
    ReRouteController c(host, store, env);
    std::string aria2Item;
    for (const ReRouteMenuItem& it : c.zmRlist_Build())
        if (it.id == "aria2") {
            EXPECT_TRUE(it.enabled);
            aria2Item = it.name;
        }
    EXPECT_EQ(c.choose(aria2Item).last, 2);
    EXPECT_TRUE(env.log.empty()) << env.log.front();
    EXPECT_TRUE(filesArrived(folder));
    expectReferers();

    fs::create_directories(dir / "wget");
    env.folder = folder = dir / "wget/";
    store.values.ReRouteAuto = true;
    store.values.ReRouteDefaultId = "wget";
    EXPECT_EQ(c.afterHandOff().last, 2);
    EXPECT_TRUE(filesArrived(folder));
    expectReferers();
}

// The window's own controller: its list, BASE, address box and download
// folder go to aria2 through the Re-Route menu it built; then a hand-off from
// the browser with the automatic Re-Route to aria2 as the default.
TEST_F(ReRouteEndToEnd, TheWindowsControllerHandsItsListToAria2) {
    test::Aria2Process aria2(kSecret, dir.path());
    ASSERT_TRUE(aria2.ready());
    fs::create_directories(dir / "program");
    SettingsStore store;
    store.Settings_Defaults(dir / "program/", "tarvik");
    store.values.ReRoute_Aria2Rpc = aria2.endpoint();
    store.values.ReRoute_Aria2Secret = kSecret;
    store.values.savedir = folder;
    store.values.ReRoute_Aria2Dir = folder;
    MainController c(host, store);
    c.links().assign(kRows);
    c.setBase(server.url("/d/"));
    c.setAddress(server.page());
    std::string aria2Item;
    for (const ReRouteMenuItem& it : c.zmRlist_Build())
        if (it.id == "aria2" && it.enabled) aria2Item = it.name;
    ASSERT_FALSE(aria2Item.empty());
    ReRouteListResult res = c.reRouteChoose(aria2Item);
    EXPECT_EQ(res.last, 2);
    EXPECT_TRUE(res.everyRowTaken);
    EXPECT_EQ(c.statusBar().Caption(), "Re-Routed 3 links to aria2 (JSON-RPC)");
    EXPECT_EQ(c.log().text(), "Re-Routed 3 links to aria2 (JSON-RPC)\r\n");
    EXPECT_TRUE(filesArrived(folder));
    expectReferers();

    fs::create_directories(dir / "handoff");
    store.values.savedir = folder = dir / "handoff/";
    store.values.ReRoute_Aria2Dir = folder;
    store.values.ReRouteAuto = true;
    store.values.ReRouteDefaultId = "aria2";
    std::string html;
    for (const std::string& r : kRows) html += "<a href=\"" + r + "\">" + r + "</a>\r\n";
    test::writeBytes(dir / "program/tarvik.l01", html);
    c.CommandLine_Do("/u:" + server.page() + "/s:tarvik.l01");
    EXPECT_EQ(c.links().rows(), kRows);
    EXPECT_TRUE(host.messages.empty()) << host.lastText();
    EXPECT_TRUE(filesArrived(folder));
    expectReferers();
}

TEST_F(ReRouteEndToEnd, GrabHandsTheListToWget) {
    test::GrabRun run = test::runGrab(grabArgs("wget", "", "http://127.0.0.1:1/"));
    EXPECT_EQ(run.status, 0) << test::readBytes(dir / "stderr.txt");
    EXPECT_TRUE(filesArrived(folder));
    expectReferers();
}

}  // namespace
}  // namespace tv
