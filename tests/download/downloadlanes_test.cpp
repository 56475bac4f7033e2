// Several downloads at once against loopback servers: the caps on the run and
// on each host, the rows' numbers in their log lines, Pause and Stop acting
// on every running download, and rows for one path kept apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "download/downloadrun.h"
#include "net/tvnetget.h"
#include "support/net_support.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "tools/statusbar.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nettest::Gate;
using nettest::HttpServer;
using nettest::Watchdog;

class Env : public DownloadEnv {
  public:
    std::vector<std::string> rows, log;
    std::vector<int> states;
    std::vector<bool> shown;            // showTransfers calls
    std::vector<std::size_t> selected;  // rows in the order they started
    int state = kStateIdle;
    int State() const override { return state; }
    void setState(int s) override { states.push_back(state = s); }
    std::size_t entryCount() const override { return rows.size(); }
    std::string entry(std::size_t i) const override { return rows[i]; }
    std::string base() const override { return {}; }
    std::string pageAddress() const override { return {}; }
    void selectEntry(std::size_t i) override { selected.push_back(i); }
    void addMessage(const std::string& text, bool) override { log.push_back(text); }
    void showTransfers(bool on) override { shown.push_back(on); }
};

// Answers /d/NAME (and /e/NAME) after `delay` with "data NAME", counting the requests in
// flight and the most there ever were; /gate/NAME holds its answer until
// `gate` opens; /missing is a 404.
class CountingServer {
  public:
    explicit CountingServer(std::chrono::milliseconds delay = 60ms,
                            std::atomic<int>* total = nullptr,
                            std::atomic<int>* totalPeak = nullptr)
        : total_(total), totalPeak_(totalPeak) {
        http.srv.new_task_queue = [] { return new httplib::ThreadPool(40); };
        http.srv.Get(R"(/[de]/([^/]*))",
                     [this, delay](const httplib::Request& req, httplib::Response& res) {
                         Flight f(*this);
                         std::this_thread::sleep_for(delay);
                         res.set_content("data " + std::string(req.matches[1]), "application/zip");
                     });
        http.srv.Get(R"(/gate/([^/]*))",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         Flight f(*this);
                         gate.wait(10s);
                         res.set_content("late", "application/zip");
                     });
        http.srv.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        http.start();
    }
    ~CountingServer() {
        gate.open();
        http.stop();
    }
    std::string url(const std::string& path) const { return http.url(path); }
    // The same server under the other name of the loopback address.
    std::string localhostUrl(const std::string& path) const {
        return "http://localhost:" + std::to_string(http.port) + path;
    }
    int peak() const { return peak_; }
    int inFlight() const { return now_; }
    int hits() const { return hits_; }

    Gate gate;

  private:
    struct Flight {
        CountingServer& s;
        explicit Flight(CountingServer& server) : s(server) {
            ++s.hits_;
            s.peak_ = std::max(s.peak_.load(), ++s.now_);
            if (s.total_) *s.totalPeak_ = std::max(s.totalPeak_->load(), ++*s.total_);
        }
        ~Flight() {
            --s.now_;
            if (s.total_) --*s.total_;
        }
    };
    HttpServer http;
    std::atomic<int> now_{0}, peak_{0}, hits_{0};
    std::atomic<int>*total_, *totalPeak_;  // of this server and others together
};

class DownloadLanes : public ::testing::Test {
  protected:
    DownloadLanes() : net(&host), run(host, net, settings, status, env) {
        folder = tmp / "dl/";
        fs::create_directories(folder);
        settings.savedir = folder;
        settings.filenaming = 1;
        settings.fileexistsdo = kExistsOverwrite;
        settings.nettimeout = 5000;
        settings.netparallel = 4;
        settings.netperserver = 4;
        net.setStatusIntervalMs(0);
    }
    void runRows(std::vector<std::string> rows) {
        env.rows = std::move(rows);
        env.log.clear();
        run.doSuck();
        net.NetClose();  // the servers end with the test: no connection waits on them
    }
    std::string file(const std::string& name) const { return test::readBytes(folder + name); }

    Watchdog watchdog{30s};
    test::TempDir tmp;
    std::string folder;
    test::ScriptedHost host{MsgResult::Ok};
    Settings settings;
    StatusBarModel status;
    Env env;
    TvNetGet net;
    DownloadRun run;
};

// Two servers reached as two hosts (127.0.0.1 and localhost), and as one
// host on two ports, which share the host's cap.
TEST_F(DownloadLanes, RowsRunSideBySideWithinTheCapsOfTheRunAndOfEachHost) {
    struct Case {
        int parallel, perServer;
        bool oneHost;                // b is reached as 127.0.0.1 too
        int peakA, peakB, peakBoth;  // the most at once at each server and at both
    };
    for (const Case c :
         {Case{4, 4, false, 4, 4, 4}, Case{4, 1, false, 1, 1, 2}, Case{3, 2, false, 2, 2, 3},
          Case{1, 2, false, 1, 1, 1}, Case{4, 1, true, 1, 1, 1}, Case{4, 3, true, 3, 3, 3}}) {
        SCOPED_TRACE(std::to_string(c.parallel) + "/" + std::to_string(c.perServer) +
                     (c.oneHost ? " one host" : ""));
        std::atomic<int> total{0}, totalPeak{0};
        CountingServer a(60ms, &total, &totalPeak), b(60ms, &total, &totalPeak);
        settings.netparallel = c.parallel;
        settings.netperserver = c.perServer;
        std::vector<std::string> rows, names;
        for (const char* server : {"a", "b"})
            for (int i = 0; i < 6; ++i) {
                names.push_back(server + std::to_string(i) + ".zip");
                const std::string path = "/d/" + names.back();
                rows.push_back(*server == 'a' ? a.url(path)
                               : c.oneHost    ? b.url(path)
                                              : b.localhostUrl(path));
            }
        runRows(rows);
        EXPECT_EQ(run.errorCount(), 0);
        EXPECT_TRUE(env.log.empty()) << ::testing::PrintToString(env.log);
        for (const std::string& name : names) EXPECT_EQ(file(name), "data " + name);
        EXPECT_EQ(a.peak(), c.peakA);
        EXPECT_EQ(b.peak(), c.peakB);
        EXPECT_EQ(totalPeak.load(), c.peakBoth);
        // Every row starts once, and each server's rows in list order.
        std::vector<std::size_t> ofA, ofB;
        for (std::size_t i : env.selected) (i < 6 ? ofA : ofB).push_back(i);
        EXPECT_EQ(ofA, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(ofB, (std::vector<std::size_t>{6, 7, 8, 9, 10, 11}));
        env.selected.clear();
        EXPECT_EQ(status.Caption(), "download finished. 0 error(s)");
        EXPECT_EQ(env.shown,
                  c.parallel > 1 ? (std::vector<bool>{true, false}) : std::vector<bool>{});
        env.shown.clear();
    }
}

TEST_F(DownloadLanes, EachLogLineBeginsWithItsRowsNumber) {
    CountingServer s;
    runRows({s.url("/d/ok.zip"), s.url("/missing"), "relative/x.zip", s.url("/d/ok2.zip")});
    std::vector<std::string> log = env.log;
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{
                       "[2] Error: Http Code not OK (200):404 - Url: " + s.url("/missing"),
                       "[3] Error: Invalid Url (probably base is missing) Url: relative/x.zip",
                   }));
    EXPECT_EQ(run.errorCount(), 2);
    EXPECT_EQ(status.Caption(), "download finished. 2 error(s)");
}

// Stop ends every running download (nothing is left under their names) and
// starts no other; Pause starts none and lets the running ones finish.
TEST_F(DownloadLanes, StopEndsThemAllAndPauseLetsTheRunningFinish) {
    settings.netresume = false;
    {
        CountingServer s;
        host.onYield = [&] {
            if (env.state == kStateDownloading && s.inFlight() == 3)
                env.setState(kStateStopRequested);
        };
        settings.netparallel = 3;
        runRows(
            {s.url("/gate/1.zip"), s.url("/gate/2.zip"), s.url("/gate/3.zip"), s.url("/d/4.zip")});
        host.onYield = nullptr;
        EXPECT_TRUE(run.stopped());
        EXPECT_EQ(run.errorCount(), 3);
        EXPECT_EQ(s.hits(), 3);
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_EQ(env.states.back(), kStateIdle);
    }
    {
        CountingServer s(150ms);
        env.states.clear();
        int hitsWhenPaused = -1;
        bool allThereWhenPaused = false;
        host.onYield = [&] {
            if (env.state == kStateDownloading && s.hits() == 2 && hitsWhenPaused < 0) {
                env.setState(kStatePauseRequested);
            } else if (env.state == kStatePaused) {
                hitsWhenPaused = s.hits();
                allThereWhenPaused = fs::exists(folder + "1.zip") && fs::exists(folder + "2.zip");
                env.setState(kStateDownloading);  // Continue
            }
        };
        settings.netparallel = 2;
        runRows({s.url("/d/1.zip"), s.url("/d/2.zip"), s.url("/d/3.zip"), s.url("/d/4.zip")});
        host.onYield = nullptr;
        EXPECT_EQ(hitsWhenPaused, 2);
        EXPECT_TRUE(allThereWhenPaused);
        EXPECT_EQ(file("4.zip"), "data 4.zip");
        EXPECT_EQ(run.errorCount(), 0);
        EXPECT_FALSE(run.stopped());
    }
}

// Two rows saved under one path never run at once: with Keep Both the second
// takes the copy's name, as one after the other would.
TEST_F(DownloadLanes, RowsForOnePathWaitForEachOther) {
    CountingServer s(100ms);
    settings.fileexistsdo = kExistsKeepBoth;
    settings.filenaming = 1;
    runRows({s.url("/d/x.zip"), s.url("/e/x.zip"), s.url("/d/y.zip")});
    EXPECT_EQ(run.errorCount(), 0);
    EXPECT_EQ(s.peak(), 2);  // y.zip beside the first x.zip, never both of those
    EXPECT_TRUE(fs::exists(folder + "x.zip"));
    EXPECT_TRUE(fs::exists(folder + "x (1).zip"));
    EXPECT_EQ(file("y.zip"), "data y.zip");
}

}  // namespace
}  // namespace tv
