// The download run against a loopback server: the failure table's log lines,
// the naming after the server's file name and after a redirect, the checks on
// size, type and status, the file-exists policies through a scripted dialog,
// Pause, Stop and Auto_Close, the batch entry point of the front end, resume
// and the polite retries.
#include "download/downloadrun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "core/settings.h"
#include "core/strutil.h"
#include "download/batchdownload.h"
#include "download/modfs.h"
#include "download/naming.h"
#include "net/tvnetget.h"
#include "support/download_server.h"
#include "support/net_support.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "support/writing_beside.h"
#include "tools/statusbar.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nettest::Gate;
using nettest::HttpServer;
using nettest::Watchdog;
using test::ScriptedHost;

// The owner side of a run: rows, boxes, log, State and the dialog's answers.
class TestEnv : public DownloadEnv {
  public:
    std::vector<std::string> rows;
    std::string baseText, page;
    std::vector<std::string> log;
    std::vector<int> states;  // every State the run set, in order
    int state = 2;
    std::vector<std::size_t> selected;
    int settingsWrites = 0, padHides = 0;
    std::vector<bool> closes;  // closeMainWindow calls with their flag

    struct Answer {
        int button;
        std::string typed;
    };
    std::deque<Answer> answers;  // then Skip
    std::vector<std::string> captions, infos;

    int State() const override { return state; }
    void setState(int s) override {
        state = s;
        states.push_back(s);
    }
    std::size_t entryCount() const override { return rows.size(); }
    std::string entry(std::size_t i) const override { return rows[i]; }
    void selectEntry(std::size_t i) override { selected.push_back(i); }
    std::string base() const override { return baseText; }
    std::string pageAddress() const override { return page; }
    ListOrigin origin = ListOrigin::Local;
    ListOrigin listOrigin() const override { return origin; }
    void addMessage(const std::string& text, bool show) override {
        EXPECT_TRUE(show);
        log.push_back(text);
    }
    void Settings_Write() override { ++settingsWrites; }
    void hideFilterPad() override { ++padHides; }
    std::function<void()> onAsk;  // runs when the question is shown
    int showOverwrite(OverwriteDialog& d) override {
        if (onAsk) onAsk();
        captions.push_back(d.caption());
        infos.push_back(d.InfoLbl());
        if (answers.empty()) return kOverwriteSkip;
        Answer a = answers.front();
        answers.pop_front();
        if (!a.typed.empty()) d.txtName = a.typed;
        return a.button;
    }
    void closeMainWindow(bool withoutConfirmation) override {
        closes.push_back(withoutConfirmation);
    }
    std::string stateDir;  // the run's private state folder
    std::string stateFolder() const override { return stateDir; }
};

// One loopback server with every kind of answer the run has to handle.
class Server : public test::RefererServer {
  public:
    Server() {
        auto& s = http.srv;
        s.Get(R"(/f/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("data", "text/plain");
        });
        // The body is the first part of the path, the name the last.
        s.Get(R"(/b/([^/]*)/[^/]*)", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content(req.matches[1], "application/zip");
        });
        // Answers with the type the test put into `type`.
        s.Get("/typed", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            std::lock_guard<std::mutex> l(m_);
            res.set_content("typed", type_.c_str());
        });
        s.Get("/get.php", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_header("Content-Disposition", req.get_param_value("cd"));
            res.set_content("report", "application/pdf");
        });
        s.Get("/redir", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_redirect(req.get_param_value("to"));
        });
        s.Get(R"(/target/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("moved", "application/zip");
        });
        s.Get(R"(/sized/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content(std::string(std::stoul(req.matches[1]), 's'), "application/zip");
        });
        // N bytes without a length, in pieces.
        s.Get(R"(/stream/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            const std::size_t n = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "application/zip", [n](size_t off, httplib::DataSink& sink) {
                    if (off >= n) {
                        sink.done();
                        return true;
                    }
                    std::string piece(std::min<std::size_t>(4096, n - off), 's');
                    sink.write(piece.data(), piece.size());
                    return true;
                });
        });
        s.Get("/nolength", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_chunked_content_provider("application/zip",
                                             [](size_t off, httplib::DataSink& sink) {
                                                 if (off == 0) sink.write("chunked", 7);
                                                 if (off > 0) sink.done();
                                                 return true;
                                             });
        });
        // What the test planted under a name, as the server's file.
        s.Get(R"(/planted/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            std::lock_guard<std::mutex> l(m_);
            res.set_content(planted_[req.matches[1]], "application/octet-stream");
        });
        // Whatever a redirect leads to.
        s.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("caught", "application/octet-stream");
        });
        http.start();
    }
    ~Server() { stopServing(); }  // before type_ goes

    void setType(const std::string& t) {
        std::lock_guard<std::mutex> l(m_);
        type_ = t;
    }
    void plant(const std::string& name, const std::string& bytes) {
        std::lock_guard<std::mutex> l(m_);
        planted_[name] = bytes;
    }

  private:
    std::mutex m_;
    std::string type_;
    std::map<std::string, std::string> planted_;
};

// A download folder inside a fresh temporary folder, so that anything a run
// writes next to it can be seen.
class DownloadRunTest : public ::testing::Test {
  protected:
    DownloadRunTest() : net(&host), run(host, net, settings, status, env) {
        folder = tmp / "dl/";
        fs::create_directories(folder);
        settings.savedir = folder;
        settings.filenaming = 1;
        settings.fileexistsdo = kExistsOverwrite;
        settings.nettimeout = 3000;
        settings.user_agent = "tarvik-test";
        net.setStatusIntervalMs(0);
        env.stateDir = stateTmp / "state/tarvik/";
    }

    void runRows(std::vector<std::string> rows) {
        env.rows = std::move(rows);
        env.log.clear();
        run.doSuck();
    }
    std::string file(const std::string& name) const { return test::readBytes(folder + name); }
    bool exists(const std::string& name) const { return fs::exists(folder + name); }
    // The resume record of a file in the download folder.
    std::string record(const std::string& name) const {
        return ResumeRecordName(env.stateDir, folder + name);
    }
    // Every file in the temporary folder, relative to it.
    std::vector<std::string> allFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
            if (!e.is_directory()) out.push_back(fs::relative(e.path(), tmp.path()).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    Watchdog watchdog{20s};
    Server server;
    test::TempDir tmp, stateTmp;
    std::string folder;
    ScriptedHost host{MsgResult::Abort};
    Settings settings;
    StatusBarModel status;
    TestEnv env;
    TvNetGet net;
    DownloadRun run;
};

TEST_F(DownloadRunTest, FailureTableAndTheFinalCaption) {
    host.fallback = MsgResult::Ok;
    env.baseText = server.url("/f/");
    const std::string missing = server.url("/missing");
    const std::string folderAddress = server.url("/f/");
    runRows({"a.zip", server.url("/f/b.zip"), missing, folderAddress, "file:///nonexistent/x.zip"});
    EXPECT_EQ(file("a.zip"), "data");
    EXPECT_EQ(file("b.zip"), "data");
    const std::vector<std::string> expected = {
        "Error: Http Code not OK (200):404 - Url: " + missing,
        "Error: FS: Can't create File  - File: " + folder + " - Url: " + folderAddress,
        "Error: Http Code not OK (200):404 - Url: file:///nonexistent/x.zip",
    };
    EXPECT_EQ(env.log, expected);
    EXPECT_EQ(run.errorCount(), 3);
    EXPECT_EQ(status.Caption(), "download finished. 3 error(s)");
    EXPECT_EQ(status.Mode(), 0);
    EXPECT_EQ(status.steps(), 5);
    EXPECT_EQ(env.selected, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(env.settingsWrites, 1);
    EXPECT_EQ(env.states.front(), 3);
    EXPECT_EQ(env.states.back(), 0);

    // Without a BASE a relative entry is no address at all.
    env.baseText.clear();
    runRows({"f.zip"});
    EXPECT_EQ(env.log,
              std::vector<std::string>{"Error: Invalid Url (probably base is missing) Url: f.zip"});
    EXPECT_EQ(run.finalCaption(), "download finished. 1 error(s)");
}

// A file where the naming wants a folder: the path cannot take the download,
// which is the file-system error before the server is asked at all.
TEST_F(DownloadRunTest, AFileInPlaceOfTheFolderIsTheFileSystemError) {
    settings.filenaming = kNamingRebuild;
    test::writeBytes(folder + "127.0.0.1", "x");
    const std::string missing = server.url("/missing");
    runRows({missing});
    EXPECT_EQ(env.log, std::vector<std::string>{"Error: FS: Can't create File  - File: " + folder +
                                                "127.0.0.1/missing - Url: " + missing});
    EXPECT_EQ(server.hits(), 0);
    EXPECT_EQ(run.errorCount(), 1);
}

TEST_F(DownloadRunTest, EmptyListFinishesAtOnceAndNeverCloses) {
    settings.Auto_Close = 3;
    runRows({});
    EXPECT_EQ(status.Caption(), "download finished. 0 error(s)");
    EXPECT_TRUE(env.closes.empty());
    EXPECT_TRUE(env.log.empty());
}

// The page address as the Referer, cleaned: no header line of its own, no
// user information or fragment, and nothing at all for a local page.
TEST_F(DownloadRunTest, RefererFromThePageAddress) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://page.example/list.html", "http://page.example/list.html"},
        {"http://page.example/a\r\nX-Injected: 1", "http://page.example/aX-Injected: 1"},
        {"", "-"},
        {"http://alice:pw@page.example/p.html?session=T#top",
         "http://page.example/p.html?session=T"},
        {"https://u@page.example:8443/x#f", "https://page.example:8443/x"},
        {"http://page.example/p?mail=a@b", "http://page.example/p?mail=a@b"},
        {"file:///home/u/page.html", "-"},
        {"FILE://localhost/home/u/page.html", "-"},
    };
    std::vector<std::string> expected;
    int n = 0;
    for (const auto& [page, referer] : cases) {
        env.page = page;
        runRows({server.url("/f/" + std::to_string(n++) + ".zip")});
        expected.push_back(referer);
    }
    EXPECT_EQ(server.referers(), expected);
}

// A remote page's links to local files stay text: the run refuses them with
// a line that says why and copies nothing; the user's own list opens them.
TEST_F(DownloadRunTest, ALocalFileOpensOnlyForAListThatNoRemotePageFilled) {
    const std::string secret = tmp / "secret.txt";
    test::writeBytes(secret, "private");
    const std::vector<std::string> local = {"file://" + secret, "file://localhost" + secret,
                                            "FILE://" + secret};
    env.origin = ListOrigin::Remote;
    env.page = server.url("/page.html");
    std::vector<std::string> rows = local;
    rows.push_back(server.url("/f/ok.zip"));
    runRows(rows);
    std::vector<std::string> refused;
    for (const std::string& a : local)
        refused.push_back("Error: a local file is not opened for links from a remote page - Url: " +
                          a);
    EXPECT_EQ(env.log, refused);
    EXPECT_EQ(run.errorCount(), 3);
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"dl/ok.zip", "secret.txt"}));

    env.origin = ListOrigin::Local;
    runRows({local[0]});
    EXPECT_TRUE(env.log.empty()) << env.log.front();
    EXPECT_EQ(file("secret.txt"), "private");
}

// The server's file name wins unless a redirect was followed; an address
// that the engine had to escape is no redirect, so it keeps its own name.
TEST_F(DownloadRunTest, NamedAfterTheServersFileNameAndRedirects) {
    runRows({server.url("/get.php?id=5&cd=attachment%3B%20filename%3Dreport.pdf"),
             server.url("/redir?to=/target/real.zip"),
             server.url("/get.php?cd=attachment%3B%20filename%3Dspaced.pdf&x=a b"),
             server.url("/f/a b.txt")});
    EXPECT_EQ(file("report.pdf"), "report");
    EXPECT_EQ(file("real.zip"), "moved");
    EXPECT_EQ(file("spaced.pdf"), "report");
    EXPECT_EQ(file("a b.txt"), "data");
    EXPECT_EQ(run.errorCount(), 0);
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"dl/a b.txt", "dl/real.zip", "dl/report.pdf",
                                                    "dl/spaced.pdf"}));
}

// Names from the server that try to climb out: in every naming mode the
// download lands inside the folder.
TEST_F(DownloadRunTest, ServerNamesStayInsideTheFolder) {
    for (int mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        settings.filenaming = mode;
        fs::remove_all(folder);
        fs::create_directories(folder);
        runRows({server.url("/get.php?cd=attachment%3B%20filename%3D%22../../x%22"),
                 server.url("/get.php?cd=attachment%3B%20filename%3D/tmp/abs"),
                 server.url("/get.php?cd=attachment%3B%20filename%3D..%5c..%5cback"),
                 server.url("/redir?to=/..%252f..%252fx"),
                 server.url("/redir?to=/target/..%2f..%2fy"), server.url("/f/..%2f..%2fx")});
        EXPECT_EQ(run.errorCount(), 0) << ::testing::PrintToString(env.log);
        auto files = allFiles();
        EXPECT_EQ(files.size(), 6u) << ::testing::PrintToString(files);
        for (const std::string& f : files) EXPECT_EQ(f.rfind("dl/", 0), 0u) << f;
    }
}

// Addresses whose escaped form is too long to canonicalise (a signed link, a
// name full of spaces) are named as written, each under its own name, in
// every naming mode.
TEST_F(DownloadRunTest, LongAddressesAreNamedAsWritten) {
    std::string spaced;
    for (int i = 0; i < 90; ++i) spaced += "x ";
    const std::vector<std::string> leaves = {
        "a.zip?X-Amz-Signature=" + std::string(300, '0') + "&X-Amz-Expires=60",
        "b.zip?X-Amz-Signature=" + std::string(300, '1') + "&X-Amz-Expires=60",
        spaced + ".zip",
    };
    std::vector<std::string> rows;
    for (const std::string& leaf : leaves) {
        rows.push_back(server.url("/f/" + leaf));
        ASSERT_EQ(CanonicalizeUrl(rows.back()), "");
    }
    const std::string port = rows[0].substr(17, rows[0].find('/', 17) - 17);
    for (int mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        settings.filenaming = mode;
        fs::remove_all(folder);
        fs::create_directories(folder);
        runRows(rows);
        EXPECT_EQ(run.errorCount(), 0) << ::testing::PrintToString(env.log);
        std::vector<std::string> expected;
        for (std::string leaf : leaves) {
            std::replace(leaf.begin(), leaf.end(), '?', '_');
            const char* folders[] = {"", "", "127.0.0.1/", "127.0.0.1/f/"};
            if (mode == 0) leaf = "127.0.0.1_" + port + "_f_" + leaf;
            expected.push_back("dl/" + std::string(folders[mode]) + leaf.substr(0, 255));
            EXPECT_EQ(test::readBytes(tmp / expected.back()), "data");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(allFiles(), expected);
    }
}

TEST_F(DownloadRunTest, SizeLimits) {
    struct Case {
        bool force, null;
        int min, max;
        std::string path;
        bool skipped;
        std::string shown;
    };
    const Case cases[] = {
        {true, false, 1000, 0, "/sized/500", true, "500"},
        {true, false, 1000, 0, "/sized/1000", false, ""},
        {true, false, 0, 600, "/sized/601", true, "601"},
        {true, false, 0, 600, "/sized/600", false, ""},
        {true, false, 1, -1, "/sized/5000", false, ""},
        {true, false, 0, 0, "/nolength", true, "0"},
        {true, true, 1000, 0, "/nolength", false, ""},
        // Without a length the upper limit applies to what arrives: the read
        // stops at the first 256-byte boundary past it.
        {true, true, 0, 10000, "/stream/64000", true, "10240"},
        {true, true, 0, 10000, "/stream/10001", true, "10001"},
        {true, true, 0, 10000, "/stream/10000", false, ""},
        {true, true, 0, 0, "/stream/64000", false, ""},
        {false, false, 1000, 10, "/sized/500", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " min " + std::to_string(c.min) + " max " + std::to_string(c.max));
        settings.netsizeforce = c.force;
        settings.netsizenull = c.null;
        settings.netsizemin = c.min;
        settings.netsizemax = c.max;
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string address = server.url(c.path);
        runRows({address});
        EXPECT_EQ(run.errorCount(), 0);
        EXPECT_EQ(exists(FileNameOfPath(c.path)), !c.skipped);
        EXPECT_EQ(allFiles().size(), c.skipped ? 0u : 1u) << ::testing::PrintToString(allFiles());
        if (c.skipped)
            EXPECT_EQ(env.log, std::vector<std::string>{"skipping: wrong size (" + c.shown +
                                                        ") - Url: " + address});
        else
            EXPECT_TRUE(env.log.empty());
    }
}

// A Content-Length above 2 GB is taken as announced by the size check, its
// log line and the file-exists question, never as 0.
TEST_F(DownloadRunTest, SizesAbove2GBAreTakenAsAnnounced) {
    nettest::RawServer raw([](int fd, const std::string&) {
        nettest::sendAll(fd,
                         "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n"
                         "Content-Length: 3000000000\r\nConnection: close\r\n\r\nxx");
    });
    const std::string address = raw.url("/big.zip");
    settings.netsizeforce = true;
    settings.netsizemax = 10000;
    for (bool null : {true, false}) {
        SCOPED_TRACE(null);
        settings.netsizenull = null;
        runRows({address});
        EXPECT_EQ(env.log,
                  std::vector<std::string>{"skipping: wrong size (3000000000) - Url: " + address});
        EXPECT_EQ(run.errorCount(), 0);
        EXPECT_TRUE(allFiles().empty()) << ::testing::PrintToString(allFiles());
    }
    EXPECT_EQ(net.UrlSize(), 3000000000LL);
    EXPECT_EQ(net.NetUrlHeader(4), "3000000000");

    settings.netsizeforce = false;
    settings.fileexistsdo = kExistsAsk;
    test::writeBytes(folder + "big.zip", "old");
    runRows({address});
    EXPECT_EQ(env.infos,
              std::vector<std::string>{"Current:\r\n3 bytes\r\nNew:\r\n3000000000 bytes"});
    EXPECT_EQ(file("big.zip"), "old");
}

TEST(PrefixListMatch, Table) {
    struct Case {
        const char* text;
        const char* list;
        bool match;
    };
    const Case cases[] = {
        {"IMAGE/PNG", "image/", true},
        {"text/plain", "image/", false},
        {"video/mp4", "image/;video/", true},
        {"x", "image/;", true},  // the empty element
        {"ima", "image/", false},
        {"anything", "", false},
        {"", "a;", true},
        {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrefixListMatch(c.text, c.list, ";"), c.match) << c.text << " in " << c.list;
}

// The acceptance checks in the run's order, as the run and the preview ask
// them: the first that refuses names the line, an existing file comes last.
TEST(CheckDownload, Table) {
    AcceptRules none;
    AcceptRules html;
    html.skipHtml = true;
    AcceptRules sized;
    sized.sizeForce = true;
    sized.sizeMin = 10;
    sized.sizeMax = 100;
    AcceptRules sizedNull = sized;
    sizedNull.sizeNull = true;
    AcceptRules images;
    images.mimeForce = true;
    images.mimeTypes = "image/*; video/*";
    AcceptRules all = sized;
    all.skipHtml = true;
    all.mimeForce = true;
    all.mimeTypes = "image/*";
    const std::string u = "http://h/f";
    struct Case {
        const AcceptRules& rules;
        DownloadFacts facts;
        DownloadCheck check;
        std::string line;
    };
    const Case cases[] = {
        {none, {"text/html", 5, -1}, DownloadCheck::Accept, ""},
        {none, {"text/html", 5, 3}, DownloadCheck::Exists, ""},
        {none, {"", -1, 0}, DownloadCheck::Accept, ""},
        {html, {"text/html", 5, 3}, DownloadCheck::Skip, "skipping: is text/html - Url: " + u},
        {html, {"text/plain", 5, -1}, DownloadCheck::Accept, ""},
        {sized, {"x/y", 9, -1}, DownloadCheck::Skip, "skipping: wrong size (9) - Url: " + u},
        {sized, {"x/y", 101, -1}, DownloadCheck::Skip, "skipping: wrong size (101) - Url: " + u},
        {sized, {"x/y", 100, -1}, DownloadCheck::Accept, ""},
        {sized, {"x/y", -1, -1}, DownloadCheck::Accept, ""},
        {sized, {"x/y", 0, -1}, DownloadCheck::Skip, "skipping: wrong size (0) - Url: " + u},
        {sizedNull, {"x/y", 0, -1}, DownloadCheck::Accept, ""},
        {images, {"video/mp4", 5, -1}, DownloadCheck::Accept, ""},
        {images,
         {"text/plain", 5, 7},
         DownloadCheck::Skip,
         "skipping: is not image/*; video/*, is: text/plain - Url: " + u},
        {all, {"text/html", 1, 5}, DownloadCheck::Skip, "skipping: is text/html - Url: " + u},
        {all, {"text/plain", 1, 5}, DownloadCheck::Skip, "skipping: wrong size (1) - Url: " + u},
        {all, {"image/png", 50, 5}, DownloadCheck::Exists, ""},
    };
    for (const Case& c : cases) {
        const CheckVerdict v = CheckDownload(c.rules, c.facts, u);
        EXPECT_EQ(v.check, c.check) << c.facts.type << " " << c.facts.announced;
        EXPECT_EQ(v.line, c.line);
    }
    EXPECT_EQ(sizedNull.bodyLimit(0), 100);
    EXPECT_EQ(sizedNull.bodyLimit(50), -1);
    EXPECT_EQ(sized.bodyLimit(0), -1);
}

TEST_F(DownloadRunTest, TypeChecks) {
    struct Case {
        bool ignoreText, force;
        std::string list, type;
        std::string line;  // "" when downloaded
    };
    const Case cases[] = {
        {false, true, "image/", "IMAGE/PNG", ""},
        {false, true, "image/", "text/plain", "skipping: is not image/, is: text/plain"},
        {false, true, "image/*; video/", "video/mp4", ""},
        {false, true, "image/*; video/", "application/zip",
         "skipping: is not image/*; video/, is: application/zip"},
        {false, true, "image/;", "application/zip", ""},
        {true, false, "", "text/html", "skipping: is text/html"},
        {true, false, "", "text/html; charset=utf-8", "skipping: is text/html"},
        {true, false, "", "TEXT/HTML", ""},
        {false, false, "image/", "text/html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " in " + c.list);
        settings.netdownloadignoretext = c.ignoreText;
        settings.netmimetypeforce = c.force;
        settings.netsizemimetype = c.list;
        fs::remove_all(folder);
        fs::create_directories(folder);
        server.setType(c.type);
        const std::string address = server.url("/typed");
        runRows({address});
        EXPECT_EQ(run.errorCount(), 0);
        EXPECT_EQ(run.skippedCount(), c.line.empty() ? 0 : 1);
        EXPECT_EQ(run.finalCaption(), c.line.empty() ? "download finished. 0 error(s)"
                                                     : "download finished. 0 error(s), 1 skipped");
        EXPECT_EQ(allFiles().size(), c.line.empty() ? 1u : 0u);
        if (c.line.empty()) {
            EXPECT_TRUE(env.log.empty());
        } else {
            EXPECT_EQ(env.log, std::vector<std::string>{c.line + " - Url: " + address});
        }
    }
}

TEST_F(DownloadRunTest, FileExistsMatrix) {
    using A = TestEnv::Answer;
    const std::string ten = "0123456789";
    struct Case {
        const char* what;
        int policy;
        std::string old;   // content of the existing n.zip
        std::string path;  // what is downloaded into n.zip
        std::vector<A> answers;
        std::string after;  // n.zip afterwards
        int errors;
        std::vector<std::string> captions;
        std::string info;      // of the first question
        bool skipped = false;  // the address is skipped: one log line, counted
    };
    const std::string q = "Overwrite 'n.zip' ?";
    const std::string other = folder + "other.zip", taken = folder + "taken.zip";
    const Case cases[] = {
        {"overwrite", 1, "old", "/b/" + ten + "/n.zip", {}, ten, 0, {}, ""},
        {"skip", 2, "old", "/b/" + ten + "/n.zip", {}, "old", 0, {}, "", true},
        {"smaller is replaced", 3, "old", "/b/" + ten + "/n.zip", {}, ten, 0, {}, ""},
        {"same size is kept",
         3,
         "abcdefghij",
         "/b/" + ten + "/n.zip",
         {},
         "abcdefghij",
         0,
         {},
         "",
         true},
        {"larger asks, Skip is an error",
         3,
         std::string(20, 'L'),
         "/b/" + ten + "/n.zip",
         {{kOverwriteSkip, ""}},
         std::string(20, 'L'),
         1,
         {q},
         "Current:\r\n20 bytes\r\nNew:\r\n10 bytes"},
        {"unknown size asks",
         3,
         "old",
         "/nolength",
         {{kOverwriteOverwrite, ""}},
         "chunked",
         0,
         {q},
         "Current:\r\n3 bytes\r\nNew:\r\nunknown"},
        {"unknown size, Skip is an error",
         3,
         "old",
         "/nolength",
         {{kOverwriteSkip, ""}},
         "old",
         1,
         {q},
         ""},
        {"ask, Skip is no error",
         0,
         "old",
         "/b/" + ten + "/n.zip",
         {{kOverwriteSkip, ""}},
         "old",
         0,
         {q},
         "Current:\r\n3 bytes\r\nNew:\r\n10 bytes",
         true},
        {"ask, Overwrite",
         0,
         "old",
         "/b/" + ten + "/n.zip",
         {{kOverwriteOverwrite, ""}},
         ten,
         0,
         {q},
         ""},
        {"ask, Rename",
         0,
         "old",
         "/b/" + ten + "/n.zip",
         {{kOverwriteRename, other}},
         "old",
         0,
         {q},
         ""},
        {"ask, Rename to a taken name asks again",
         0,
         "old",
         "/b/" + ten + "/n.zip",
         {{kOverwriteRename, taken}, {kOverwriteRename, other}},
         "old",
         0,
         {q, "Overwrite 'taken.zip' ?"},
         ""},
        {"ask, Retry while it is there",
         0,
         "old",
         "/b/" + ten + "/n.zip",
         {{kOverwriteRetry, ""}, {kOverwriteSkip, ""}},
         "old",
         0,
         {q, q},
         "",
         true},
        {"an empty file is no file", 0, "", "/b/" + ten + "/n.zip", {}, ten, 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The chunked answer is named after its address.
        const std::string name = c.path == "/nolength" ? "nolength" : "n.zip";
        test::writeBytes(folder + name, c.old);
        test::writeBytes(taken, "taken");
        settings.fileexistsdo = c.policy;
        env.answers.assign(c.answers.begin(), c.answers.end());
        env.captions.clear();
        env.infos.clear();
        runRows({server.url(c.path)});
        EXPECT_EQ(file(name), c.after);
        EXPECT_EQ(run.errorCount(), c.errors);
        std::vector<std::string> captions = c.captions;
        if (name != "n.zip")
            for (auto& cap : captions) cap = "Overwrite '" + name + "' ?";
        EXPECT_EQ(env.captions, captions);
        if (!c.info.empty()) {
            ASSERT_FALSE(env.infos.empty());
            EXPECT_EQ(env.infos.front(), c.info);
        }
        EXPECT_EQ(file("taken.zip"), "taken");
        if (!c.answers.empty() && c.answers.back().button == kOverwriteRename) {
            EXPECT_EQ(file("other.zip"), ten);
        }
        // Every error counted and every skip has its line, naming the address,
        // so the log and the end line agree.
        const std::string address = server.url(c.path);
        EXPECT_EQ(env.log.size(), static_cast<std::size_t>(c.errors + (c.skipped ? 1 : 0)))
            << ::testing::PrintToString(env.log);
        for (const std::string& line : env.log)
            EXPECT_TRUE(line.ends_with(" - Url: " + address)) << line;
        EXPECT_EQ(std::count(env.log.begin(), env.log.end(),
                             "Skipped: the file exists - Url: " + address),
                  c.skipped ? 1 : 0);
        EXPECT_EQ(run.skippedCount(), c.skipped ? 1 : 0);
        EXPECT_EQ(run.finalCaption(), "download finished. " + std::to_string(c.errors) +
                                          " error(s)" + (c.skipped ? ", 1 skipped" : ""));
    }
}

// Keep Both: the new file takes the first free "name (n).ext", whatever has
// the name (a file, an empty one, a folder, a link, an earlier row's file),
// and nothing that was there is touched.
TEST_F(DownloadRunTest, KeepBothTakesTheFirstFreeName) {
    using A = TestEnv::Answer;
    struct Case {
        const char* what;
        int policy;
        std::map<std::string, std::string> before;  // name -> bytes; "/" a folder, "@" a link
        std::vector<std::string> rows;              // /b/BODY/NAME
        std::vector<A> answers;
        std::map<std::string, std::string> after;  // every file of the folder afterwards
    };
    const Case cases[] = {
        {"an existing file",
         kExistsKeepBoth,
         {{"a.zip", "old"}},
         {"/b/new/a.zip"},
         {},
         {{"a.zip", "old"}, {"a (1).zip", "new"}}},
        {"rows sharing a path",
         kExistsKeepBoth,
         {},
         {"/b/r1/p.html", "/b/r2/p.html", "/b/r3/p.html"},
         {},
         {{"p.html", "r1"}, {"p (1).html", "r2"}, {"p (2).html", "r3"}}},
        {"no extension",
         kExistsKeepBoth,
         {{"README", "old"}},
         {"/b/new/README"},
         {},
         {{"README", "old"}, {"README (1)", "new"}}},
        {"several dots",
         kExistsKeepBoth,
         {{"a.b.c.txt", "old"}, {"archive.tar.gz", "old"}},
         {"/b/n1/a.b.c.txt", "/b/n2/archive.tar.gz"},
         {},
         {{"a.b.c.txt", "old"},
          {"a.b.c (1).txt", "n1"},
          {"archive.tar.gz", "old"},
          {"archive (1).tar.gz", "n2"}}},
        {"its (1) exists too",
         kExistsKeepBoth,
         {{"a.zip", "old"}, {"a (1).zip", "one"}},
         {"/b/new/a.zip"},
         {},
         {{"a.zip", "old"}, {"a (1).zip", "one"}, {"a (2).zip", "new"}}},
        {"a folder in the way",
         kExistsKeepBoth,
         {{"d.zip", "/"}},
         {"/b/new/d.zip"},
         {},
         {{"d (1).zip", "new"}}},
        {"an empty file",
         kExistsKeepBoth,
         {{"e.zip", ""}},
         {"/b/new/e.zip"},
         {},
         {{"e.zip", ""}, {"e (1).zip", "new"}}},
        {"a link, even one to nothing",
         kExistsKeepBoth,
         {{"l.zip", "@"}},
         {"/b/new/l.zip"},
         {},
         {{"l (1).zip", "new"}}},
        {"the question's Keep Both",
         kExistsAsk,
         {{"a.zip", "old"}},
         {"/b/new/a.zip", "/b/r2/a.zip"},
         {{kOverwriteKeepBoth, ""}},
         {{"a.zip", "old"}, {"a (1).zip", "new"}}},
        {"a hidden-looking name",
         kExistsKeepBoth,
         {{"_profile", "old"}},
         {"/b/new/.profile"},
         {},
         {{"_profile", "old"}, {"_profile (1)", "new"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [name, bytes] : c.before) {
            if (bytes == "/")
                fs::create_directories(folder + name + "/inside");
            else if (bytes == "@")
                fs::create_symlink(tmp / "nowhere", folder + name);
            else
                test::writeBytes(folder + name, bytes);
        }
        settings.fileexistsdo = c.policy;
        env.answers.assign(c.answers.begin(), c.answers.end());
        std::vector<std::string> rows;
        for (const std::string& r : c.rows) rows.push_back(server.url(r));
        runRows(rows);
        EXPECT_EQ(run.finalCaption(), "download finished. 0 error(s)" +
                                          std::string(c.policy == kExistsAsk ? ", 1 skipped" : ""));
        std::map<std::string, std::string> after;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && !e.is_symlink())
                after[e.path().filename()] = test::readBytes(e.path());
        EXPECT_EQ(after, c.after);
        for (const auto& [name, bytes] : c.before) {
            if (bytes == "/") EXPECT_TRUE(fs::is_directory(folder + name + "/inside"));
            if (bytes == "@") EXPECT_TRUE(fs::is_symlink(folder + name));
        }
    }
}

// A file that appears under the name while the body comes in is never
// written over: the download takes the next free name.
TEST_F(DownloadRunTest, KeepBothNeverReplacesAFileThatAppearedMeanwhile) {
    settings.fileexistsdo = kExistsKeepBoth;
    bool made = false;
    host.onYield = [&] {
        if (made) return;
        made = true;
        test::writeBytes(folder + "late.zip", "theirs");
    };
    runRows({server.url("/b/mine/late.zip")});
    EXPECT_TRUE(made);
    EXPECT_EQ(file("late.zip"), "theirs");
    EXPECT_EQ(file("late (1).zip"), "mine");
    EXPECT_EQ(run.finalCaption(), "download finished. 0 error(s)");
}

TEST_F(DownloadRunTest, AllAnswersLastOneRun) {
    for (int button : {kOverwriteAll, kOverwriteSkipAll}) {
        SCOPED_TRACE(button);
        settings.fileexistsdo = kExistsAsk;
        const std::vector<std::string> rows = {server.url("/b/new/a"), server.url("/b/new/b"),
                                               server.url("/b/new/c")};
        for (const char* n : {"a", "b", "c"}) test::writeBytes(folder + n, "old");
        env.captions.clear();
        env.answers = {{button, ""}};
        runRows(rows);
        const std::string expected = button == kOverwriteAll ? "new" : "old";
        EXPECT_EQ(file("a") + file("b") + file("c"), expected + expected + expected);
        EXPECT_EQ(env.captions.size(), 1u);
        EXPECT_EQ(run.runPolicy(), button == kOverwriteAll ? kExistsOverwrite : kExistsSkip);
        EXPECT_EQ(settings.fileexistsdo, kExistsAsk);

        // The next run asks again.
        for (const char* n : {"a", "b", "c"}) test::writeBytes(folder + n, "old");
        env.captions.clear();
        env.answers.clear();
        runRows(rows);
        EXPECT_EQ(env.captions.size(), 3u);
        EXPECT_EQ(run.errorCount(), 0);
    }
}

// A body cut short: the error is logged, nothing stands under a new name, an
// old file under its name is as it was, and no temporary file is left.
TEST_F(DownloadRunTest, FailedReadLeavesNothingBehind) {
    nettest::RawServer raw([](int fd, const std::string&) {
        nettest::sendAll(fd,
                         "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n"
                         "Content-Length: 100000\r\nConnection: close\r\n\r\n" +
                             std::string(3000, 'c'));
    });
    test::writeBytes(folder + "kept.zip", "keep me");
    runRows({raw.url("/kept.zip"), raw.url("/new.zip")});
    EXPECT_EQ(run.errorCount(), 2);
    ASSERT_EQ(env.log.size(), 2u);
    EXPECT_EQ(env.log[0].rfind("Error: ", 0), 0u);
    EXPECT_EQ(env.log[0], "Error: " + net.NetError() + " - Url: " + raw.url("/kept.zip"));
    EXPECT_EQ(allFiles(), std::vector<std::string>{"dl/kept.zip"});
    EXPECT_EQ(file("kept.zip"), "keep me");
}

// The temporary file cannot be made (no descriptor is left once the
// question is answered): the log line names the target file, as for any
// path that cannot take the download, and nothing is left in the folder.
TEST_F(DownloadRunTest, ATemporaryFileThatCannotBeMadeIsLoggedAsTheTarget) {
    settings.fileexistsdo = kExistsAsk;
    test::writeBytes(folder + "n.zip", "old");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    env.onAsk = [&] {
        rlimit none = saved;
        none.rlim_cur = 1;  // descriptor 0 is taken: every open fails
        ::setrlimit(RLIMIT_NOFILE, &none);
    };
    env.answers = {{kOverwriteOverwrite, ""}};
    const std::string address = server.url("/b/new/n.zip");
    runRows({address});
    ::setrlimit(RLIMIT_NOFILE, &saved);
    env.onAsk = nullptr;
    EXPECT_EQ(env.log, std::vector<std::string>{"Error: FS: Can't create File  - File: " + folder +
                                                "n.zip - Url: " + address});
    EXPECT_EQ(run.errorCount(), 1);
    EXPECT_EQ(allFiles(), std::vector<std::string>{"dl/n.zip"});
    EXPECT_EQ(file("n.zip"), "old");
}

// While a file comes in the strip names it among the run's rows, with its
// bytes.
TEST_F(DownloadRunTest, TheStripSaysWhichFileOfTheRunAndHowMuchOfIt) {
    std::vector<std::string> seen;
    status.onRedraw = [&] { seen.push_back(status.Caption()); };
    runRows({server.url("/sized/5000"), server.url("/f/b.zip")});
    status.onRedraw = nullptr;
    auto saw = [&](const std::string& start) {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const std::string& c) { return c.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(saw("File 1 of 2: 5.00 kB of 5.00 kB")) << ::testing::PrintToString(seen);
    EXPECT_TRUE(saw("File 2 of 2: 4 B of 4 B")) << ::testing::PrintToString(seen);
}

TEST_F(DownloadRunTest, PauseBetweenEntriesThenContinueOrStop) {
    settings.Auto_Close = 1;
    for (bool stopWhilePaused : {false, true}) {
        SCOPED_TRACE(stopWhilePaused);
        fs::remove_all(folder);
        fs::create_directories(folder);
        env.states.clear();
        env.closes.clear();
        int pausedWaits = 0, hitsWhenPaused = -1;
        int yieldsWhenPaused = -1, yieldsAtTheEndOfThePause = -1;
        std::string pausedCaption;
        const int hitsBefore = server.hits();
        const int idlesBefore = host.idles;
        host.onYield = [&] {
            if (env.state == 3 && hitsWhenPaused < 0 && exists("a.zip")) {
                env.setState(4);  // the Pause button
            } else if (env.state == 5) {
                if (++pausedWaits == 1) {
                    pausedCaption = status.Caption();
                    hitsWhenPaused = server.hits() - hitsBefore;
                    yieldsWhenPaused = host.yields;
                }
                if (pausedWaits == 20) {
                    yieldsAtTheEndOfThePause = host.yields;
                    env.setState(stopWhilePaused ? 6 : 3);
                }
            }
        };
        runRows({server.url("/f/a.zip"), server.url("/f/b.zip"), server.url("/f/c.zip")});
        host.onYield = nullptr;
        EXPECT_EQ(hitsWhenPaused, 1);
        EXPECT_GE(pausedWaits, 20);
        // The paused run waits for the user instead of spinning on yields.
        EXPECT_EQ(host.idles - idlesBefore, 20);
        EXPECT_EQ(yieldsAtTheEndOfThePause, yieldsWhenPaused);
        EXPECT_EQ(run.errorCount(), 0);
        // Not the last file's "File downloaded.": the run is waiting.
        EXPECT_EQ(pausedCaption, "Paused");
        EXPECT_EQ(status.Caption(), stopWhilePaused ? "download stopped. 0 error(s)"
                                                    : "download finished. 0 error(s)");
        if (stopWhilePaused) {
            EXPECT_EQ(env.states, (std::vector<int>{3, 4, 5, 6, 7, 0}));
            EXPECT_TRUE(run.stopped());
            EXPECT_FALSE(exists("b.zip"));
            EXPECT_TRUE(env.closes.empty());
        } else {
            EXPECT_EQ(env.states, (std::vector<int>{3, 4, 5, 3, 0}));
            EXPECT_TRUE(exists("c.zip"));
            EXPECT_EQ(env.closes, std::vector<bool>{true});
        }
    }
}

// The list is looked at when the run ends: cleared while paused, it is
// empty, and Auto_Close keeps the program open.
TEST_F(DownloadRunTest, AListClearedWhilePausedDoesNotAutoClose) {
    settings.Auto_Close = 1;
    host.onYield = [&] {
        if (env.state == 3 && exists("a.zip")) {
            env.setState(4);
        } else if (env.state == 5) {
            env.rows.clear();  // "Clear all"
            env.setState(3);
        }
    };
    runRows({server.url("/f/a.zip"), server.url("/f/b.zip")});
    host.onYield = nullptr;
    EXPECT_EQ(run.errorCount(), 0);
    EXPECT_FALSE(exists("b.zip"));
    EXPECT_TRUE(env.closes.empty());
}

TEST_F(DownloadRunTest, StopDuringAReadLeavesNoFileAndDoesNotClose) {
    settings.Auto_Close = 3;
    bool stopped = false;
    auto partial = [&] { return test::writingBeside(folder); };
    host.onYield = [&] {
        if (!stopped && env.state == 3 && partial()) {
            stopped = true;  // the Stop button, answered Yes
            net.NetUrlReadStop();
            env.setState(6);
        }
    };
    const std::string slow = server.url("/slow");
    runRows({slow, server.url("/f/after.zip")});
    server.release.open();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(run.stopped());
    EXPECT_EQ(run.errorCount(), 1);
    ASSERT_EQ(env.log.size(), 1u);
    EXPECT_EQ(env.log[0], "Error: " + TranslateErrorCode(kNetErrCancelled) + " - Url: " + slow);
    EXPECT_TRUE(allFiles().empty()) << ::testing::PrintToString(allFiles());
    EXPECT_EQ(env.states.back(), 0);
    EXPECT_NE(std::find(env.states.begin(), env.states.end(), 7), env.states.end());
    EXPECT_TRUE(env.closes.empty());
    EXPECT_EQ(status.Caption(), "download stopped. 1 error(s)");
}

TEST_F(DownloadRunTest, AutoClose) {
    struct Case {
        int autoClose;
        bool withError;
        bool closes;
    };
    const Case cases[] = {{1, false, true}, {1, true, false},  {3, true, true},
                          {3, false, true}, {2, false, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoClose * 10 + c.withError);
        settings.Auto_Close = c.autoClose;
        env.closes.clear();
        runRows(
            {server.url("/f/a.zip"), c.withError ? server.url("/missing") : server.url("/f/b")});
        EXPECT_EQ(env.closes, c.closes ? std::vector<bool>{true} : std::vector<bool>{});
    }
}

TEST_F(DownloadRunTest, SettingsWrittenAndFilterPadHiddenAtTheStart) {
    settings.Refiner_AutoHide = true;
    runRows({});
    EXPECT_EQ(env.settingsWrites, 1);
    EXPECT_EQ(env.padHides, 1);
    settings.Refiner_AutoHide = false;
    runRows({});
    EXPECT_EQ(env.settingsWrites, 2);
    EXPECT_EQ(env.padHides, 1);
}

TEST_F(DownloadRunTest, BatchEntryPoint) {
    EXPECT_EQ(ParseExistsPolicy("overwrite"), kExistsOverwrite);
    EXPECT_EQ(ParseExistsPolicy("skip"), kExistsSkip);
    EXPECT_EQ(ParseExistsPolicy("smaller"), kExistsOverwriteSmaller);
    EXPECT_EQ(ParseExistsPolicy("ask"), std::nullopt);

    BatchDownloadRequest r;
    r.rows = {"a.zip", "big.zip", server.url("/missing")};
    r.base = server.url("/f/");
    r.pageAddress = "http://page.example/x.html";
    r.folder = tmp / "batch";  // no trailing "/"
    r.naming = kNamingRebuild;
    r.exists = kExistsOverwriteSmaller;
    const std::string big = tmp / "batch/127.0.0.1/f/big.zip";
    fs::create_directories(fs::path(big).parent_path());
    test::writeBytes(big, "larger than data");  // asks; answered Skip, an error
    std::vector<std::string> lines;
    BatchDownloadResult res =
        RunBatchDownload(r, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(res.errors, 2);
    EXPECT_EQ(res.caption, "download finished. 2 error(s)");
    const std::vector<std::string> expected = {
        "Error: File exists and is not smaller (local 16 bytes, remote 4 bytes) - File: " + big +
            " - Url: " + server.url("/f/big.zip"),
        "Error: Http Code not OK (200):404 - Url: " + server.url("/missing")};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(test::readBytes(tmp / "batch/127.0.0.1/f/a.zip"), "data");
    EXPECT_EQ(test::readBytes(big), "larger than data");
    EXPECT_EQ(server.referers().front(), "http://page.example/x.html");
}

// --- resume

// A file server that breaks the first answer for each path half way, and
// then answers a range as its mode says. It counts the body bytes it sent.
class ResumeServer {
  public:
    // Whole: every answer is whole, and a range is honoured from the first.
    enum class Mode { Honours, IgnoresRange, Changed, LiesInRange, NoValidator, Whole };
    explicit ResumeServer(Mode mode)
        : mode_(mode), raw_([this](int fd, const std::string& r) { answer(fd, r); }) {}
    static std::string body(char version) {
        std::string b(kTotal, ' ');
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(version)) % 26);
        return b;
    }
    std::string url() const { return raw_.url("/file.bin"); }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }
    std::size_t sent() {
        std::lock_guard<std::mutex> l(m_);
        return sent_;
    }
    static constexpr std::size_t kTotal = 200000;

  private:
    static std::string headerOf(const std::string& request, const std::string& name) {
        std::string low = request;
        for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t at = low.find("\r\n" + name + ":");
        if (at == std::string::npos) return {};
        std::size_t start = request.find_first_not_of(' ', at + name.size() + 3);
        return request.substr(start, request.find("\r\n", start) - start);
    }
    void answer(int fd, const std::string& request) {
        int n;
        {
            std::lock_guard<std::mutex> l(m_);
            requests_.push_back(request);
            n = static_cast<int>(requests_.size());
        }
        const char version = mode_ == Mode::Changed && n > 1 ? '2' : '1';
        const std::string etag = version == '2' ? "\"v2\"" : "\"v1\"";
        const std::string whole = body(version);
        std::string validators = mode_ == Mode::NoValidator ? "" : "ETag: " + etag + "\r\n";
        std::string range = headerOf(request, "range");
        std::string ifRange = headerOf(request, "if-range");
        std::string head, part;
        if ((n > 1 || mode_ == Mode::Whole) && !range.empty() && mode_ != Mode::IgnoresRange &&
            (ifRange == etag || mode_ == Mode::LiesInRange)) {
            std::size_t from = std::stoul(range.substr(6));
            std::size_t claimed = mode_ == Mode::LiesInRange ? from + 10 : from;
            part = whole.substr(from);
            head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                   std::to_string(claimed) + "-" + std::to_string(kTotal - 1) + "/" +
                   std::to_string(kTotal) + "\r\n";
        } else {
            part = whole;
            head = "HTTP/1.1 200 OK\r\n";
        }
        // The first answer stops half way, as a dropped connection does.
        const bool cut = n == 1 && mode_ != Mode::Whole;
        if (cut) part = part.substr(0, kTotal / 2);
        std::size_t length = cut ? kTotal : part.size();
        {
            // Counted before it goes: the client may be done before the send returns.
            std::lock_guard<std::mutex> l(m_);
            sent_ += part.size();
        }
        nettest::sendAll(fd, head + "Content-Type: application/octet-stream\r\n" + validators +
                                 "Content-Length: " + std::to_string(length) +
                                 "\r\nConnection: close\r\n\r\n" + part);
    }

    Mode mode_;
    std::mutex m_;
    std::vector<std::string> requests_;
    std::size_t sent_ = 0;
    nettest::RawServer raw_;
};

// Each kind of server: a first attempt that breaks half way, then a second.
// The finished file is always one version whole; only a server that
// continues the same file is asked for, and sends, no more than the rest.
TEST_F(DownloadRunTest, ResumeContinuesOnlyTheSameFile) {
    using M = ResumeServer::Mode;
    struct Case {
        M mode;
        char version;      // of the finished file
        bool ranged;       // the second request asks for the rest
        int requests;      // in all
        std::size_t sent;  // body bytes the server sent in all
    };
    const std::size_t T = ResumeServer::kTotal;
    const Case cases[] = {
        {M::Honours, '1', true, 2, T},
        {M::IgnoresRange, '1', true, 2, T / 2 + T},
        {M::Changed, '2', true, 2, T / 2 + T},
        {M::LiesInRange, '1', true, 3, T / 2 + (T - T / 2) + T},
        {M::NoValidator, '1', false, 2, T / 2 + T},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        fs::remove_all(folder);
        fs::create_directories(folder);
        ResumeServer server(c.mode);
        runRows({server.url()});
        EXPECT_EQ(run.errorCount(), 1);
        EXPECT_FALSE(exists("file.bin"));
        const bool kept = c.mode != M::NoValidator;
        EXPECT_EQ(exists(".file.bin.tvpart"), kept);
        EXPECT_EQ(fs::exists(record("file.bin")), kept);
        if (kept) EXPECT_EQ(fs::file_size(folder + ".file.bin.tvpart"), T / 2);

        runRows({server.url()});
        EXPECT_EQ(run.errorCount(), 0) << ::testing::PrintToString(env.log);
        EXPECT_EQ(file("file.bin"), ResumeServer::body(c.version));
        EXPECT_EQ(allFiles(), std::vector<std::string>{"dl/file.bin"});
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), static_cast<std::size_t>(c.requests));
        const bool ranged = requests[1].find("Range: bytes=" + std::to_string(T / 2) + "-\r\n") !=
                            std::string::npos;
        EXPECT_EQ(ranged, c.ranged);
        if (c.ranged) EXPECT_NE(requests[1].find("If-Range: \"v1\"\r\n"), std::string::npos);
        // A range answered with something else is followed by a whole request.
        if (c.requests == 3) EXPECT_EQ(requests[2].find("Range:"), std::string::npos);
        EXPECT_EQ(server.sent(), c.sent);
    }
}

// netresume off: a broken download leaves nothing, and the next one asks
// for the whole file again.
TEST_F(DownloadRunTest, ResumeOffKeepsNothing) {
    settings.netresume = false;
    ResumeServer server(ResumeServer::Mode::Honours);
    runRows({server.url()});
    EXPECT_EQ(run.errorCount(), 1);
    EXPECT_TRUE(allFiles().empty()) << ::testing::PrintToString(allFiles());
    runRows({server.url()});
    EXPECT_EQ(file("file.bin"), ResumeServer::body('1'));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].find("Range:"), std::string::npos);
    EXPECT_EQ(server.sent(), ResumeServer::kTotal / 2 + ResumeServer::kTotal);
}

// A part file as tarvik makes it, with its record in the state folder,
// both `ageDays` old.
ResumeRecord plantResumeState(const std::string& state, const std::string& target, int ageDays) {
    fs::create_directories(fs::path(target).parent_path());
    test::writeBytes(ResumePartName(target), "12345");
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * ageDays);
    fs::last_write_time(ResumePartName(target), when);
    ResumeRecord r;
    r.address = "http://127.0.0.1:1/" + FileNameOfPath(target);
    r.target = target;
    r.etag = "\"x\"";
    r.total = 10;
    int fd = ::open(ResumePartName(target).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_TRUE(BindResumePart(fd, r));
    ::close(fd);
    EXPECT_TRUE(WriteResumeRecord(ResumeRecordName(state, target), r));
    fs::last_write_time(ResumeRecordName(state, target), when);
    return r;
}

// The clean-up when a run starts looks only at its records: an old one goes
// with its part file, as does one whose target folder is gone (the folder was
// moved); a recent one stays. A part file its record does not bind (another
// file in its place) stays when the record goes. In the download folder only
// what the journal of a killed run names goes, with resume on or off; hidden files that
// downloads or the user wrote stay, even under the names tarvik uses.
// What the clean-up leaves is what a run looks for: a target without a
// record there is not looked for on disk again.
TEST_F(DownloadRunTest, TheRecordIndexHoldsTheRecordsThatStay) {
    ASSERT_FALSE(PrivateStateFolder(env.stateDir).empty());
    plantResumeState(env.stateDir, folder + "fresh.bin", 1);
    plantResumeState(env.stateDir, folder + "old.bin", 31);
    RecordIndex index;
    CleanResumeRecords(env.stateDir, static_cast<std::int64_t>(std::time(nullptr)),
                       30LL * 24 * 60 * 60, &index);
    EXPECT_TRUE(index.complete);
    EXPECT_TRUE(index.mayHold(record("fresh.bin")));
    EXPECT_FALSE(index.mayHold(record("old.bin")));
    EXPECT_FALSE(index.mayHold(record("never.bin")));
    CleanResumeRecords(tmp / "no-such-folder", 0, 0, &index);
    EXPECT_TRUE(index.complete);
    EXPECT_TRUE(index.names.empty());
    EXPECT_TRUE(RecordIndex{}.mayHold(record("never.bin")));  // not listed: every one looked for
}

TEST_F(DownloadRunTest, ResumeRecordsCleanedWhenARunStarts) {
    struct Entry {
        std::string target;  // relative to the folder
        int ageDays;
        bool recordStays, partStays;
        bool replaced = false;  // another file stands in the part file's place
    };
    const Entry entries[] = {
        {"a.bin", 1, true, true},       {"b.bin", 31, false, false},
        {"gone/c.bin", 1, false, true},  // its folder moved: the part goes with it
        {"sub/d.bin", 29, true, true},  {"e.bin", 31, false, true, true},
    };
    const std::vector<std::pair<std::string, bool>> hidden = {
        {".f.bin.tvresume", true},                      // a file a download wrote once
        {".f.bin.tvpart", true},                        // and the part it named
        {".notes.99999999-abcdefgh", true},             // the user's own
        {"sub/.g.bin.999999999-abcdefgh.part", false},  // a killed run's, in its journal
        {"sub/.k.bin.999999999-abcdefgh.part", true},   // not in its journal
        {".h.bin.1-abcdefgh.part", true},               // a writer still running
    };
    for (bool resume : {true, false}) {
        SCOPED_TRACE(resume);
        fs::remove_all(folder);
        fs::remove_all(env.stateDir);
        ASSERT_FALSE(PrivateStateFolder(env.stateDir).empty());
        settings.netresume = resume;
        for (const Entry& e : entries) {
            plantResumeState(env.stateDir, folder + e.target, e.ageDays);
            if (!e.replaced) continue;
            fs::remove(ResumePartName(folder + e.target));
            test::writeBytes(ResumePartName(folder + e.target), "12345");
        }
        fs::rename(folder + "gone", folder + "moved");
        test::writeBytes(env.stateDir + "999999999-abcdefgh.tvrun",
                         "tvrun 1\n" + folder + "sub/g.bin\n");
        for (const auto& [name, stays] : hidden) {
            fs::create_directories(fs::path(folder + name).parent_path());
            test::writeBytes(folder + name, "not tarvik's");
        }
        runRows({});
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.target);
            EXPECT_EQ(fs::exists(record(e.target)), e.recordStays || !resume);
            std::string part = ResumePartName(folder + e.target);
            if (part.find("/gone/") != std::string::npos)
                part.replace(part.find("/gone/"), 6, "/moved/");
            EXPECT_EQ(fs::exists(part), e.partStays || !resume);
        }
        for (const auto& [name, stays] : hidden) EXPECT_EQ(exists(name), stays) << name;
    }
}

// Nothing a download wrote is taken as resume state: a server's files named
// like the part file and its record (the record naming another server's
// file), and a part file of a broken download changed by anyone but
// tarvik's own read, are never continued; the trusted file comes whole.
TEST_F(DownloadRunTest, ResumeTakesNoStateItDidNotMake) {
    const std::string part = folder + ".file.bin.tvpart";
    const std::string attacker(4096, 'X');
    struct Case {
        const char* what;
        std::function<void()> tamper;  // after a first attempt that broke half way
    };
    const Case cases[] = {
        {"its part file replaced",
         [&] {
             fs::remove(part);
             test::writeBytes(part, std::string(ResumeServer::kTotal / 2, 'X'));
         }},
        {"its part file written over at its size",
         [&] {
             test::writeBytes(part, std::string(ResumeServer::kTotal / 2, 'X'));
             fs::last_write_time(part, fs::file_time_type::clock::now() + std::chrono::hours(1));
         }},
        {"its part file cut short", [&] { fs::resize_file(part, 4096); }},
        {"its part file's time set back",
         [&] {
             fs::last_write_time(part, fs::file_time_type::clock::now() - std::chrono::hours(1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        ResumeServer trusted(ResumeServer::Mode::Honours);
        runRows({trusted.url()});
        ASSERT_TRUE(fs::exists(record("file.bin")));
        c.tamper();
        runRows({trusted.url()});
        EXPECT_EQ(run.errorCount(), 0) << ::testing::PrintToString(env.log);
        EXPECT_EQ(file("file.bin"), ResumeServer::body('1'));
        const auto requests = trusted.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].find("Range:"), std::string::npos);
    }
    // A download of the names and the record's old format, naming the
    // trusted file, which answers a range from its first request.
    fs::remove_all(folder);
    ResumeServer trusted(ResumeServer::Mode::Whole);
    server.plant(".file.bin.tvpart", attacker);
    server.plant(".file.bin.tvresume", "tvresume 1\naddress=" + trusted.url() +
                                           "\ntarget=" + folder +
                                           "file.bin\netag=\"v1\"\ntotal=200000\n"
                                           "held=4096\n");
    runRows({server.url("/planted/.file.bin.tvpart"), server.url("/planted/.file.bin.tvresume")});
    EXPECT_EQ(file("_file.bin.tvpart"), attacker);
    EXPECT_FALSE(exists(".file.bin.tvpart"));
    runRows({trusted.url()});
    EXPECT_EQ(file("file.bin"), ResumeServer::body('1'));
    ASSERT_EQ(trusted.requests().size(), 1u);
    EXPECT_EQ(trusted.requests()[0].find("Range:"), std::string::npos);
}

// A FIFO where the run reads or writes its resume state never blocks it:
// the record is not read, the part file not continued, the file comes.
TEST_F(DownloadRunTest, AFifoInPlaceOfResumeStateNeverHangsTheRun) {
    for (bool atRecord : {true, false}) {
        SCOPED_TRACE(atRecord);
        fs::remove_all(folder);
        fs::remove_all(env.stateDir);
        ResumeServer server(ResumeServer::Mode::Honours);
        runRows({server.url()});
        ASSERT_TRUE(fs::exists(record("file.bin")));
        const std::string at = atRecord ? record("file.bin") : folder + ".file.bin.tvpart";
        fs::remove(at);
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        runRows({server.url()});
        EXPECT_EQ(run.errorCount(), 0) << ::testing::PrintToString(env.log);
        EXPECT_EQ(file("file.bin"), ResumeServer::body('1'));
    }
}

// A disk too full for the body, or a file past its size limit, keeps no
// part file that would take the next file's room, with resume on.
TEST_F(DownloadRunTest, AFullDiskKeepsNoPartFile) {
    ResumeServer whole(ResumeServer::Mode::Whole);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* before = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 * 1024, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    runRows({whole.url(), server.url("/f/small.zip")});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, before);
    EXPECT_EQ(run.errorCount(), 1);
    ASSERT_EQ(env.log.size(), 1u);
    EXPECT_NE(env.log[0].find(std::strerror(EFBIG)), std::string::npos) << env.log[0];
    EXPECT_EQ(allFiles(), std::vector<std::string>{"dl/small.zip"});
    EXPECT_FALSE(fs::exists(record("file.bin")));
}

// With the rebuilt folder structure the folders are entered without
// following a link: a link planted in the download folder (to a folder
// outside, at any depth) is the file-system error, and nothing lands outside.
TEST_F(DownloadRunTest, ALinkedFolderInsideTheDownloadFolderIsNeverEntered) {
    settings.filenaming = kNamingRebuild;
    const std::string outside = tmp / "outside/";
    const std::string address = server.url("/b/data/x.zip");
    for (const char* link : {"127.0.0.1", "127.0.0.1/b", "127.0.0.1/b/data"}) {
        SCOPED_TRACE(link);
        fs::remove_all(folder);
        fs::remove_all(outside);
        fs::create_directories(outside);
        fs::create_directories(fs::path(folder + link).parent_path());
        fs::create_directory_symlink(outside, folder + link);
        runRows({address});
        EXPECT_EQ(run.errorCount(), 1);
        EXPECT_EQ(env.log, std::vector<std::string>{
                               FileSystemErrorLine(folder + "127.0.0.1/b/data/x.zip", address)});
        EXPECT_TRUE(fs::is_empty(outside));
    }
}

// A part file is never written through a link: one standing in its place
// is replaced by a fresh file and what it pointed to stays untouched.
TEST_F(DownloadRunTest, ResumeNeverFollowsALinkedPartFile) {
    ResumeServer server(ResumeServer::Mode::Honours);
    runRows({server.url()});
    ASSERT_TRUE(exists(".file.bin.tvpart"));
    test::writeBytes(tmp / "victim", "victim");
    fs::remove(folder + ".file.bin.tvpart");
    fs::create_symlink(tmp / "victim", folder + ".file.bin.tvpart");
    runRows({server.url()});
    EXPECT_EQ(test::readBytes(tmp / "victim"), "victim");
    EXPECT_EQ(file("file.bin"), ResumeServer::body('1'));
    EXPECT_EQ(server.requests()[1].find("Range:"), std::string::npos);
}

// Retry in the file-exists question, once the old file is out of the way,
// continues the bytes held instead of fetching them again.
TEST_F(DownloadRunTest, ResumeByRetryInTheFileExistsQuestion) {
    ResumeServer server(ResumeServer::Mode::Honours);
    runRows({server.url()});
    ASSERT_TRUE(exists(".file.bin.tvpart"));
    settings.fileexistsdo = kExistsAsk;
    test::writeBytes(folder + "file.bin", "an older file");
    env.onAsk = [&] { fs::remove(folder + "file.bin"); };
    env.answers = {{kOverwriteRetry, ""}};
    runRows({server.url()});
    EXPECT_EQ(run.errorCount(), 0) << ::testing::PrintToString(env.log);
    ASSERT_EQ(env.captions.size(), 1u);
    EXPECT_EQ(file("file.bin"), ResumeServer::body('1'));
    EXPECT_EQ(allFiles(), std::vector<std::string>{"dl/file.bin"});
    EXPECT_EQ(server.sent(), ResumeServer::kTotal);
}

// The start button after a Stop during a read continues where it stopped.
TEST_F(DownloadRunTest, ResumeAfterAStop) {
    ResumeServer server(ResumeServer::Mode::Honours);
    bool stopped = false;
    host.onYield = [&] {
        if (!stopped && env.state == 3 && ResumePartSize(folder + ".file.bin.tvpart") > 0) {
            stopped = true;
            net.NetUrlReadStop();
            env.setState(6);
        }
    };
    runRows({server.url()});
    EXPECT_TRUE(run.stopped());
    const std::int64_t held = ResumePartSize(folder + ".file.bin.tvpart");
    ASSERT_GT(held, 0);
    EXPECT_FALSE(exists("file.bin"));
    env.state = 2;
    runRows({server.url()});
    EXPECT_EQ(run.errorCount(), 0) << ::testing::PrintToString(env.log);
    EXPECT_EQ(file("file.bin"), ResumeServer::body('1'));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_NE(server.requests()[1].find("Range: bytes=" + std::to_string(held) + "-\r\n"),
              std::string::npos);
}

// --- polite retries

// Answers /once/<code>/<Retry-After>/<name> busy the first time each name
// is asked and with its file after that; /always/... is busy every time.
class BusyServer {
  public:
    BusyServer() {
        http.srv.set_tcp_nodelay(true);
        http.srv.Get(R"(/(once|always)/(\d+)/([^/]*)/([^/]*))",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         int n;
                         {
                             std::lock_guard<std::mutex> l(m_);
                             n = ++hits_[req.matches[4]];
                         }
                         if (req.matches[1] == "always" || n == 1) {
                             res.status = std::stoi(req.matches[2]);
                             res.set_header("Retry-After", req.matches[3]);
                             res.set_content("busy", "text/plain");
                         } else {
                             res.set_content("fine", "application/zip");
                         }
                     });
        http.start();
    }
    // after: the Retry-After value as it goes out.
    std::string url(const std::string& kind, int code, const std::string& after,
                    const std::string& name) const {
        return http.url("/" + kind + "/" + std::to_string(code) + "/" +
                        replaceAll(replaceAll(after, " ", "%20"), ",", "%2C") + "/" + name);
    }
    int hits(const std::string& name) {
        std::lock_guard<std::mutex> l(m_);
        return hits_[name];
    }

  private:
    std::mutex m_;
    std::map<std::string, int> hits_;
    nettest::HttpServer http;
};

// The run's clock is the host's: every yield and idle moves it 250 ms, so a
// wait of minutes passes at once, and every caption the status bar showed
// at a yield is noted.
class RetryTest : public DownloadRunTest {
  protected:
    RetryTest() {
        host.clock = Host::Clock::time_point{} + 1h;
        host.onYield = [this] {
            *host.clock += 250ms;
            if (captions.empty() || captions.back() != status.Caption())
                captions.push_back(status.Caption());
            if (onTick) onTick();
        };
    }
    // The engine lets its kept connection go before the server waits for it.
    ~RetryTest() override { net.NetClose(); }
    double waited() const {
        return std::chrono::duration<double>(*host.clock - (Host::Clock::time_point{} + 1h))
            .count();
    }
    bool counted(const std::string& caption) const {
        return std::find(captions.begin(), captions.end(), caption) != captions.end();
    }
    bool countedDown() const {
        for (const std::string& c : captions)
            if (c.starts_with("Retry in ")) return true;
        return false;
    }
    std::function<void()> onTick;
    std::vector<std::string> captions;
    BusyServer busy;
};

TEST_F(RetryTest, ABusyAnswerWithinTheLimitIsWaitedOutAndAskedOnce) {
    struct Case {
        int code;
        const char* after;
        int seconds;  // the wait
    };
    const Case cases[] = {
        {503, "12", 12},
        {429, "120", 120},  // the default limit itself
        {429, " 1 ", 1},
        {503, "0", 0},
        {503, "Sat, 05 Nov 1994 08:49:37 GMT", 0},  // a date in the past
        {503, "Sunday, 06-Nov-94 08:49:37 GMT", 0},
        {429, "Sun Nov  6 08:49:37 1994", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.after);
        const std::string name = "f" + std::to_string(++n) + ".zip";
        const std::string address = busy.url("once", c.code, c.after, name);
        *host.clock = Host::Clock::time_point{} + 1h;
        captions.clear();
        runRows({address});
        EXPECT_TRUE(env.log.empty()) << ::testing::PrintToString(env.log);
        EXPECT_EQ(run.errorCount(), 0);
        EXPECT_EQ(file(name), "fine") << ::testing::PrintToString(allFiles());
        EXPECT_EQ(busy.hits(name), 2);
        EXPECT_GE(waited(), c.seconds);
        if (c.seconds > 0) {
            EXPECT_TRUE(counted("Retry in " + std::to_string(c.seconds) + " s: " + address))
                << ::testing::PrintToString(captions);
            EXPECT_TRUE(counted("Retry in 1 s: " + address));
        }
        EXPECT_EQ(status.Caption(), "download finished. 0 error(s)");
    }
    EXPECT_EQ(allFiles().size(), std::size(cases));
}

// Above the limit, switched off, not a busy code or no value it can read:
// the error line at once, no wait and no second request.
TEST_F(RetryTest, AnythingElseIsTheErrorLineAtOnce) {
    struct Case {
        int code;
        const char* after;
        int max;
    };
    const Case cases[] = {
        {503, "121", 120},
        {429, "12", 0},
        {503, "0", 0},
        {500, "1", 120},
        {404, "1", 120},
        {503, "-1", 120},
        {503, "soon", 120},
        {503, "1.5", 120},
        {503, "99999999999999999999999", 120},
        {503, "", 120},
        {503, "Thu, 01 Jan 2099 00:00:00 GMT", 120},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.after + " " + std::to_string(c.max));
        settings.netretrymax = c.max;
        const std::string name = "g" + std::to_string(++n) + ".zip";
        const std::string address = busy.url("once", c.code, c.after, name);
        captions.clear();
        const long idles = host.idles;
        runRows({address});
        EXPECT_EQ(env.log, std::vector<std::string>{"Error: Http Code not OK (200):" +
                                                    std::to_string(c.code) + " - Url: " + address});
        EXPECT_EQ(busy.hits(name), 1);
        EXPECT_FALSE(countedDown()) << ::testing::PrintToString(captions);
        EXPECT_EQ(host.idles, idles);
    }
    EXPECT_TRUE(allFiles().empty());
}

// One more try only: a server busy again is the error line after it.
TEST_F(RetryTest, BusyAgainIsTheErrorLine) {
    const std::string address = busy.url("always", 503, "3", "a.zip");
    runRows({address});
    EXPECT_EQ(env.log,
              std::vector<std::string>{"Error: Http Code not OK (200):503 - Url: " + address});
    EXPECT_EQ(busy.hits("a.zip"), 2);
    EXPECT_EQ(run.errorCount(), 1);
    EXPECT_TRUE(allFiles().empty());
}

// Pause and Stop act during the wait: a pause holds the run in State 5 and
// Continue goes on to the retry; a Stop, also from the pause, ends the wait
// at once with the busy answer's line, no file and no temporary file, and
// the next row is never asked for.
TEST_F(RetryTest, PauseAndStopDuringTheWait) {
    enum class Act { Stop, PauseContinue, PauseStop };
    for (Act act : {Act::Stop, Act::PauseContinue, Act::PauseStop}) {
        SCOPED_TRACE(static_cast<int>(act));
        fs::remove_all(folder);
        fs::create_directories(folder);
        env.states.clear();
        const std::string name = "p" + std::to_string(static_cast<int>(act)) + ".zip";
        const std::string address = busy.url("once", 503, "100", name);
        const std::string after = busy.url("once", 503, "0", "after" + name);
        std::optional<Host::Clock::time_point> stoppedAt;
        int paused = 0;
        onTick = [&] {
            const bool waiting = status.Caption().starts_with("Retry in ");
            if (env.state == 3 && waiting && paused == 0) {
                if (act == Act::Stop) {
                    net.NetUrlReadStop();  // the Stop button, answered Yes
                    env.setState(6);
                    stoppedAt = *host.clock;
                } else {
                    env.setState(4);
                }
            } else if (env.state == 5 && ++paused == 10) {
                env.setState(act == Act::PauseContinue ? 3 : 6);
                if (act == Act::PauseStop) stoppedAt = *host.clock;
            }
        };
        runRows({address, after});
        onTick = nullptr;
        if (act == Act::PauseContinue) {
            EXPECT_TRUE(env.log.empty()) << ::testing::PrintToString(env.log);
            EXPECT_EQ(file(name), "fine");
            EXPECT_EQ(file("after" + name), "fine");
            EXPECT_EQ(env.states, (std::vector<int>{3, 4, 5, 3, 0}));
            EXPECT_FALSE(run.stopped());
            continue;
        }
        ASSERT_TRUE(stoppedAt);
        // One look of the wait at most after the Stop: not the 100 s.
        EXPECT_LE(*host.clock - *stoppedAt, 1s);
        EXPECT_TRUE(run.stopped());
        EXPECT_EQ(run.errorCount(), 1);
        EXPECT_EQ(env.log,
                  std::vector<std::string>{"Error: Http Code not OK (200):503 - Url: " + address});
        EXPECT_EQ(busy.hits(name), 1);
        EXPECT_EQ(busy.hits("after" + name), 0);
        EXPECT_TRUE(allFiles().empty()) << ::testing::PrintToString(allFiles());
        EXPECT_EQ(env.states.back(), 0);
        EXPECT_EQ(status.Caption(), "download stopped. 1 error(s)");
    }
}

}  // namespace
}  // namespace tv
