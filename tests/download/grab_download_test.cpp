// tarvik-grab --download as a script sees it: files in the folder, the log on
// standard error, the final caption as the last line of standard output, and
// the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/net_support.h"
#include "support/run_grab.h"
#include "support/tempdir.h"
#include "support/test_cert.h"
#include "support/writing_beside.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

struct GrabRun {
    int status = -1;
    std::string out, err;
};

// AddressSanitizer says once that it follows the lanes' stack switches only
// as far as it is told; that note is the sanitizer's, not the program's.
std::string withoutSanitizerNote(std::string err) {
    constexpr std::string_view kNote =
        "WARNING: ASan doesn't fully support makecontext/swapcontext functions";
    const std::size_t at = err.find(kNote);
    if (at == std::string::npos) return err;
    const std::size_t line = at == 0 ? 0 : err.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    const std::size_t end = err.find('\n', at);
    err.erase(line, end == std::string::npos ? std::string::npos : end + 1 - line);
    return err;
}

GrabRun grab(const std::string& args, const test::TempDir& dir) {
    const std::string errFile = dir / "stderr.txt";
    test::GrabRun run = test::runGrab(args + " 2>" + errFile);
    return {run.status, run.out, withoutSanitizerNote(test::readBytes(errFile))};
}

// Starts tarvik-grab directly, so that it can be limited and signalled, its
// standard output and error going to stdout.txt and stderr.txt in `dir`.
// fileSizeLimit > 0 limits every file it writes, a write beyond the limit
// failing as on a full disk.
pid_t startGrab(const std::vector<std::string>& args, const test::TempDir& dir,
                rlim_t fileSizeLimit = 0) {
    std::vector<std::string> all = {TARVIK_GRAB_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
        if (fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit r{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (!e.is_directory()) out.push_back(e.path().filename().string());
    return out;
}

class GrabDownloadTest : public ::testing::Test {
  protected:
    GrabDownloadTest() {
        server.srv.set_tcp_nodelay(true);
        server.srv.Get(R"(/d/(.+\.zip))",
                       [this](const httplib::Request& req, httplib::Response& res) {
                           std::lock_guard<std::mutex> l(m);
                           referer = req.get_header_value("Referer");
                           res.set_content("zip " + std::string(req.matches[1]), "application/zip");
                       });
        server.srv.Get(R"(/big/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "application/zip");
        });
        // A first piece, then nothing until the test is over.
        server.srv.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/zip",
                                             [this](size_t off, httplib::DataSink& sink) {
                                                 if (off == 0) {
                                                     std::string piece(4096, 'x');
                                                     sink.write(piece.data(), piece.size());
                                                     return true;
                                                 }
                                                 release.wait(std::chrono::seconds(10));
                                                 return false;
                                             });
        });
        // Busy (503, Retry-After: the number) for the first request of each
        // name, or for every one under /busy/always/.
        server.srv.Get(R"(/busy/(once|always)/(\d+)/(.+))",
                       [this](const httplib::Request& req, httplib::Response& res) {
                           int n;
                           {
                               std::lock_guard<std::mutex> l(m);
                               n = ++busyHits;
                           }
                           if (req.matches[1] == "always" || n == 1) {
                               res.status = 503;
                               res.set_header("Retry-After", req.matches[2]);
                               res.set_content("busy", "text/plain");
                           } else {
                               res.set_content("zip", "application/zip");
                           }
                       });
        // What a test planted under a name, as a hostile server's file.
        server.srv.Get(R"(/evil/(.+))",
                       [this](const httplib::Request& req, httplib::Response& res) {
                           std::lock_guard<std::mutex> l(m);
                           res.set_content(planted[req.matches[1]], "application/octet-stream");
                       });
        // A documentation site: every page of it is an index.html.
        server.srv.Get(R"(/site/(\d+)/index.html)",
                       [](const httplib::Request& req, httplib::Response& res) {
                           res.set_content("page " + std::string(req.matches[1]), "text/html");
                       });
        server.srv.Get("/d/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<a href=\"a.zip\">a</a> <a href=\"sub/b.zip\">b</a>", "text/html");
        });
        // A remote page that links the local disk beside a file of its own.
        const std::string secret = dir / "secret.txt";
        hostile = "<a href=\"file://" + secret + "\">1</a> <a href=\"file://localhost" + secret +
                  "\">2</a> <a href=\"a.zip\">3</a>";
        server.srv.Get("/d/links.html", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(hostile, "text/html");
        });
        server.start();
        test::writeBytes(dir / "page.html", "<a href=\"a.zip\">a</a> <a href=\"gone\">g</a>");
        // Every tarvik-grab started here keeps its resume records in the
        // test's own folder.
        ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    }
    std::string got(const std::string& name) const {
        return test::readBytes(dir / ("got/" + name));
    }

    ~GrabDownloadTest() override {
        release.open();
        ::unsetenv("XDG_STATE_HOME");
    }

    nettest::Watchdog watchdog{20s};
    nettest::Gate release;
    nettest::HttpServer server;
    test::TempDir dir;
    std::mutex m;
    std::string referer;
    std::map<std::string, std::string> planted;
    std::string hostile;
    int busyHits = 0;
    int hits() {
        std::lock_guard<std::mutex> l(m);
        return busyHits;
    }
};

// --exists rename: 84 pages of one site, all named index.html, are saved as
// index.html, index (1).html, ... in list order, as the dry run says first;
// two runs at once over the same list then claim 168 more names between
// them, never the same one twice, and replace nothing.
TEST_F(GrabDownloadTest, RenameKeepsEveryPageOfASiteThatSharesOneName) {
    constexpr int kPages = 84;
    std::string list;
    for (int i = 0; i < kPages; ++i)
        list += server.url("/site/" + std::to_string(i) + "/index.html") + "\n";
    test::writeBytes(dir / "list.txt", list);
    const std::string got = dir / "got";
    auto name = [&](int n) {
        return got + "/" +
               (n == 0 ? std::string("index.html") : "index (" + std::to_string(n) + ").html");
    };
    const std::string args = "--download " + got + " --exists rename --list " + (dir / "list.txt");

    GrabRun dry = grab(args + " --dry-run", dir);
    EXPECT_EQ(dry.status, 0) << dry.err;
    std::string expected;
    for (int i = 0; i < kPages; ++i)
        expected += std::to_string(i + 1) + "\t" +
                    server.url("/site/" + std::to_string(i) + "/index.html") + "\t" + name(i) +
                    "\t" + (i == 0 ? "new" : "new, kept beside row 1's file") + "\n";
    EXPECT_EQ(dry.out, expected +
                           "preview: 84 row(s): 84 new, 0 exists, 0 same path, 0 refused; "
                           "no request made\n");

    GrabRun r = grab(args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "download finished. 0 error(s)\n");
    for (int i = 0; i < kPages; ++i)
        EXPECT_EQ(test::readBytes(name(i)), "page " + std::to_string(i));
    EXPECT_EQ(filesIn(got).size(), std::size_t(kPages));

    test::TempDir second;
    const std::vector<std::string> argv = {"--download", got,      "--exists",
                                           "rename",     "--list", dir / "list.txt"};
    const pid_t a = startGrab(argv, dir), b = startGrab(argv, second);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    for (pid_t pid : {a, b}) {
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    }
    std::map<std::string, int> bodies;
    for (int n = 0; n < 3 * kPages; ++n) ++bodies[test::readBytes(name(n))];
    EXPECT_EQ(filesIn(got).size(), std::size_t(3 * kPages));
    ASSERT_EQ(bodies.size(), std::size_t(kPages));
    for (const auto& [body, count] : bodies) EXPECT_EQ(count, 3) << body;
    for (int i = 0; i < kPages; ++i)
        EXPECT_EQ(test::readBytes(name(i)), "page " + std::to_string(i));
}

// Several at once: the same names as one after the other (rows for one path
// take their turns in list order), every row's log line with its number.
TEST_F(GrabDownloadTest, SeveralAtOnceKeepTheNamesOfOneAfterTheOther) {
    std::string list;
    for (int i = 0; i < 10; ++i)
        list += server.url("/site/" + std::to_string(i) + "/index.html") + "\n";
    list += server.url("/d/gone") + "\n" + server.url("/d/a.zip") + "\n";
    test::writeBytes(dir / "list.txt", list);
    const std::string got = dir / "got";
    GrabRun r = grab("--download " + got + " --exists rename --parallel 4 --per-server 4 --list " +
                         (dir / "list.txt"),
                     dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "download finished. 1 error(s)\n");
    EXPECT_EQ(r.err,
              "[11] Error: Http Code not OK (200):404 - Url: " + server.url("/d/gone") + "\n");
    EXPECT_EQ(test::readBytes(got + "/index.html"), "page 0");
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(test::readBytes(got + "/index (" + std::to_string(i) + ").html"),
                  "page " + std::to_string(i));
    EXPECT_EQ(test::readBytes(got + "/a.zip"), "zip a.zip");
    EXPECT_EQ(filesIn(got).size(), 11u);
}

// A list with relative rows and no page address: the line that says so and
// exit status 2, before any request; with --base the same list downloads.
TEST_F(GrabDownloadTest, RelativeRowsWithoutABaseStopBeforeAnyRequest) {
    test::writeBytes(dir / "list.txt", server.url("/d/x.zip") + "\na.zip\nsub/b.zip\n");
    const std::string args =
        "--list --naming 1 --download " + (dir / "got") + " " + (dir / "list.txt");
    GrabRun r = grab(args, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarvik-grab: 2 rows are relative and there is no BASE\n");
    EXPECT_TRUE(filesIn(dir / "got").empty());
    {
        std::lock_guard<std::mutex> l(m);
        EXPECT_EQ(referer, "");  // no request reached the server
    }

    r = grab(args + " --base " + server.url("/d/page.html"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "download finished. 0 error(s)\n");
    EXPECT_EQ(got("x.zip"), "zip x.zip");
    EXPECT_EQ(got("a.zip"), "zip a.zip");
    EXPECT_EQ(got("b.zip"), "zip sub/b.zip");
}

TEST_F(GrabDownloadTest, FailuresOnStderrCaptionLastAndExitOne) {
    const std::string page = server.url("/d/list.html");
    GrabRun r = grab(
        "--links --base " + page + " --download " + (dir / "got") + " " + (dir / "page.html"), dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "download finished. 1 error(s)\n");
    EXPECT_EQ(r.err, "Error: Http Code not OK (200):404 - Url: " + server.url("/d/gone") + "\n");
    EXPECT_EQ(got("a.zip"), "zip a.zip");
    std::lock_guard<std::mutex> l(m);
    EXPECT_EQ(referer, page);
}

// A fetched page's links to local files are refused, each with the reason,
// and its user information and fragment never reach the Referer; the same
// addresses in the user's own list file are copied.
TEST_F(GrabDownloadTest, ARemotePageCopiesNoLocalFileAndLeaksNothingInTheReferer) {
    test::writeBytes(dir / "secret.txt", "private");
    const std::string page =
        "http://alice:pw@127.0.0.1:" + std::to_string(server.port) + "/d/links.html?session=T#part";
    GrabRun r = grab("--links --download " + (dir / "got") + " '" + page + "'", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "download finished. 2 error(s)\n");
    const std::string refused =
        "Error: a local file is not opened for links from a remote page - Url: file://";
    EXPECT_EQ(r.err, refused + (dir / "secret.txt") + "\n" + refused + "localhost" +
                         (dir / "secret.txt") + "\n");
    EXPECT_EQ(filesIn(dir / "got"), std::vector<std::string>{"a.zip"});
    {
        std::lock_guard<std::mutex> l(m);
        EXPECT_EQ(referer, server.url("/d/links.html?session=T"));
    }

    test::writeBytes(dir / "own.lst", "file://" + (dir / "secret.txt") + "\r\n");
    r = grab("--list --download " + (dir / "own") + " " + (dir / "own.lst"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readBytes(dir / "own/secret.txt"), "private");
}

TEST_F(GrabDownloadTest, FetchedPageIsTheBaseAndNamingApplies) {
    const std::string page = server.url("/d/page.html");
    GrabRun r =
        grab("--links --download " + (dir / "got") + " --naming 3 --exists skip " + page, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "download finished. 0 error(s)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(got("127.0.0.1/d/sub/b.zip"), "zip sub/b.zip");
    EXPECT_EQ(got("127.0.0.1/d/a.zip"), "zip a.zip");
}

// Under a speed limit the run brings the same bytes (how long it takes is the
// benchmark's business, not a test's).
TEST_F(GrabDownloadTest, ALimitedRunDownloadsTheSameBytes) {
    const std::string page = server.url("/d/page.html");
    GrabRun r =
        grab("--links --download " + (dir / "got") + " --naming 3 --limit-rate 64k " + page, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "download finished. 0 error(s)\n");
    EXPECT_EQ(got("127.0.0.1/d/sub/b.zip"), "zip sub/b.zip");
    EXPECT_EQ(got("127.0.0.1/d/a.zip"), "zip a.zip");
}

// A second run over the same page skips both files: each has its log line and
// the end line counts them, and skips are no failure.
TEST_F(GrabDownloadTest, SkippedFilesAreLoggedAndCounted) {
    const std::string page = server.url("/d/page.html");
    const std::string args = "--links --download " + (dir / "got") + " --naming 3 --exists skip ";
    ASSERT_EQ(grab(args + page, dir).status, 0);
    GrabRun r = grab(args + page, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "download finished. 0 error(s), 2 skipped\n");
    EXPECT_NE(r.err.find("Skipped: the file exists - Url: " + server.url("/d/a.zip") + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Skipped: the file exists - Url: " + server.url("/d/sub/b.zip") + "\n"),
              std::string::npos)
        << r.err;
}

// A write that fails (the file size limit stands in for a full disk): the
// log line gives the write's own reason, and no temporary file is left.
TEST_F(GrabDownloadTest, AFailedWriteIsLoggedWithItsReason) {
    const std::string address = server.url("/big/1000000");
    test::writeBytes(dir / "list.html", "<a href=\"" + address + "\">big</a>");
    const pid_t pid =
        startGrab({"--links", "--download", dir / "got", dir / "list.html"}, dir, 64 * 1024);
    ASSERT_GT(pid, 0);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st)) << st;
    EXPECT_EQ(WEXITSTATUS(st), 1);
    const std::string err = test::readBytes(dir / "stderr.txt");
    const std::string line = "Error: " + std::string(std::strerror(EFBIG)) + " (" +
                             std::to_string(EFBIG) + ") - Url: " + address + "\n";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(test::readBytes(dir / "stdout.txt"), "download finished. 1 error(s)\n");
    EXPECT_TRUE(filesIn(dir / "got").empty()) << ::testing::PrintToString(filesIn(dir / "got"));
}

// SIGINT, SIGTERM and SIGHUP during a read stop the run as the Stop button
// does: the temporary file is removed, the end line says the run stopped, and
// the program ends by the signal.
TEST_F(GrabDownloadTest, StopSignalsRemoveTheTemporaryFile) {
    const std::string address = server.url("/slow");
    test::writeBytes(dir / "list.html", "<a href=\"" + address + "\">slow</a>");
    const std::string got = dir / "got";
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        std::filesystem::remove_all(got);
        const pid_t pid = startGrab({"--links", "--download", got, dir / "list.html"}, dir);
        ASSERT_GT(pid, 0);
        bool reading = false;
        for (int i = 0; i < 4000 && !(reading = test::writingBeside(got, pid)); ++i) ::usleep(2000);
        EXPECT_TRUE(reading);
        ::kill(pid, sig);
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(st)) << st;
        if (WIFSIGNALED(st)) {
            EXPECT_EQ(WTERMSIG(st), sig);
        }
        EXPECT_TRUE(filesIn(got).empty()) << ::testing::PrintToString(filesIn(got));
        EXPECT_NE(test::readBytes(dir / "stderr.txt").find(" - Url: " + address + "\n"),
                  std::string::npos);
        // The window's words for a stopped run, before the signal ends it.
        EXPECT_EQ(test::readBytes(dir / "stdout.txt"), "download stopped. 1 error(s)\n");
    }
}

// SIGKILL during a read gives the program no chance to clean up: the file
// being written has no name, so nothing is left beside the old file, which
// stays whole.
TEST_F(GrabDownloadTest, AKillDuringAReadLeavesTheOldFileAlone) {
    const std::string address = server.url("/slow");
    test::writeBytes(dir / "list.html", "<a href=\"" + address + "\">slow</a>");
    const std::string got = dir / "got";
    std::filesystem::create_directories(got);
    test::writeBytes(got + "/slow", "the old file");
    const pid_t pid =
        startGrab({"--links", "--download", got, "--exists", "overwrite", dir / "list.html"}, dir);
    ASSERT_GT(pid, 0);
    bool reading = false;
    for (int i = 0; i < 4000 && !(reading = test::writingBeside(got, pid)); ++i) ::usleep(2000);
    EXPECT_TRUE(reading);
    ::kill(pid, SIGKILL);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(st)) << st;
    EXPECT_EQ(filesIn(got), std::vector<std::string>{"slow"});
    EXPECT_EQ(test::readBytes(got + "/slow"), "the old file");
}

// Answers with a broken head between good ones, and a server whose
// certificate does not pass: each is logged with its address and its own
// reason, the good files come, the run goes on to its end, and a file of the
// same name that was there stays as it was, also under --exists overwrite.
TEST_F(GrabDownloadTest, BrokenAnswersAreErrorsAndTheRunGoesOn) {
    struct Row {
        const char* name;
        std::string reply;
        const char* error;  // nullptr: downloaded
    };
    const std::string extended = "An extended error was returned from the server.";
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n";
    const Row rows[] = {
        {"good1.zip", ok + "Content-Length: 3\r\n\r\none", nullptr},
        {"folded.zip", "HTTP/1.1 200 OK\r\n X-Folded: yes\r\nContent-Length: 3\r\n\r\nbad",
         extended.c_str()},
        {"hex.zip", ok + "Content-Length: 0x9c2b\r\n\r\n" + std::string(0x9c2b, 'h'),
         extended.c_str()},
        {"two.zip", ok + "Content-Length: 3951 5\r\n\r\n" + std::string(39515, 't'),
         extended.c_str()},
        {"good2.zip", ok + "Content-Length: 3\r\n\r\ntwo", nullptr},
    };
    nettest::RawServer raw([&](int fd, const std::string& request) {
        for (const Row& r : rows)
            if (request.find(std::string("GET /") + r.name + " ") == 0)
                nettest::sendAll(fd, r.reply);
    });
    test::TestCert cert;
    nettest::BasicHttpServer<httplib::SSLServer> tls(cert.cert, cert.key);
    tls.srv.Get("/cert.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("zip", "application/zip");
    });
    tls.start();
    const std::string folder = dir / "got";
    std::filesystem::create_directories(folder);
    std::string list, log;
    for (const Row& r : rows) {
        list += "<a href=\"" + raw.url(std::string("/") + r.name) + "\">x</a>\n";
        if (r.error) {
            test::writeBytes(folder + "/" + r.name, "the old file");
            log += "Error: " + std::string(r.error) +
                   " - Url: " + raw.url(std::string("/") + r.name) + "\n";
        }
    }
    list += "<a href=\"" + tls.url("/cert.zip", "https") + "\">x</a>\n";
    log += "Error: The certificate authority is invalid or incorrect - Url: " +
           tls.url("/cert.zip", "https") + "\n";
    test::writeBytes(dir / "list.html", list);
    GrabRun run =
        grab("--links --download " + folder + " --exists overwrite " + (dir / "list.html"), dir);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "download finished. 4 error(s)\n");
    EXPECT_EQ(run.err, log);
    EXPECT_EQ(got("good1.zip"), "one");
    EXPECT_EQ(got("good2.zip"), "two");
    for (const char* name : {"folded.zip", "hex.zip", "two.zip"})
        EXPECT_EQ(got(name), "the old file") << name;
    EXPECT_FALSE(std::filesystem::exists(folder + "/cert.zip"));
}

TEST_F(GrabDownloadTest, BadValuesAreErrors) {
    for (const char* args :
         {"--download", "--download x --naming 4", "--download x --exists ask", "--naming 1",
          "--download x --parallel 0", "--download x --parallel 33", "--download x --per-server 0",
          "--parallel 2"}) {
        GrabRun r = grab(std::string(args) + " " + (dir / "page.html"), dir);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

// Serves one file with an ETag, in paced pieces, honouring a range whose
// If-Range names that ETag; remembers each request head.
class RangedFileServer {
  public:
    explicit RangedFileServer(std::string body)
        : body_(std::move(body)), raw_([this](int fd, const std::string& r) { answer(fd, r); }) {}
    std::string url() const { return raw_.url("/big.bin"); }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }

  private:
    void answer(int fd, const std::string& request) {
        {
            std::lock_guard<std::mutex> l(m_);
            requests_.push_back(request);
        }
        std::size_t from = 0;
        std::size_t at = request.find("\r\nRange: bytes=");
        std::string head = "HTTP/1.1 200 OK\r\n";
        if (at != std::string::npos &&
            request.find("\r\nIf-Range: \"one\"\r\n") != std::string::npos) {
            from = std::stoul(request.substr(at + 15));
            head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) +
                   "-" + std::to_string(body_.size() - 1) + "/" + std::to_string(body_.size()) +
                   "\r\n";
        }
        nettest::sendAll(fd, head + "Content-Type: application/octet-stream\r\nETag: \"one\"\r\n" +
                                 "Content-Length: " + std::to_string(body_.size() - from) +
                                 "\r\nConnection: close\r\n\r\n");
        for (std::size_t off = from; off < body_.size(); off += kPiece) {
            nettest::sendAll(fd, body_.substr(off, kPiece));
            ::usleep(3000);
        }
    }

    static constexpr std::size_t kPiece = 32 * 1024;
    std::string body_;
    std::mutex m_;
    std::vector<std::string> requests_;
    nettest::RawServer raw_;
};

// SIGKILL, which leaves no chance to clean up, first during a download and
// then during its resumed continuation: there is never a final file that is
// not the whole file, and a last run finishes it from the bytes kept.
TEST_F(GrabDownloadTest, AKillDuringAResumedDownloadNeverLeavesAMix) {
    std::string body(2 * 1024 * 1024, ' ');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('A' + i % 53 % 26);
    RangedFileServer server(body);
    test::writeBytes(dir / "list.html", "<a href=\"" + server.url() + "\">big</a>");
    const std::string got = dir / "got";
    const std::string part = got + "/.big.bin.tvpart";
    auto partSize = [&] {
        std::error_code ec;
        auto n = std::filesystem::file_size(part, ec);
        return ec ? std::uintmax_t{0} : n;
    };
    std::uintmax_t held = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const pid_t pid = startGrab({"--links", "--download", got, dir / "list.html"}, dir);
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 5000 && partSize() <= held + 64 * 1024; ++i) ::usleep(1000);
        ::kill(pid, SIGKILL);
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        std::error_code ec;
        if (std::filesystem::exists(got + "/big.bin", ec))
            EXPECT_EQ(test::readBytes(got + "/big.bin"), body);
        EXPECT_GE(partSize(), held);
        held = partSize();
    }
    GrabRun r = grab("--links --download " + got + " " + (dir / "list.html"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readBytes(got + "/big.bin"), body);
    EXPECT_EQ(filesIn(got), std::vector<std::string>{"big.bin"});
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].find("Range:"), std::string::npos);
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_NE(requests[i].find("If-Range: \"one\"\r\n"), std::string::npos) << i;
}

// A hostile page links a part file and a resume record in tarvik's own
// format naming a trusted server's file; a later download of that file into
// the same folder takes neither: it asks for the whole file and gets it.
TEST_F(GrabDownloadTest, ADownloadNeverPlantsResumeStateForAnother) {
    std::string body(256 * 1024, ' ');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
    RangedFileServer trusted(body);
    const std::string got = dir / "got";
    {
        std::lock_guard<std::mutex> l(m);
        planted[".big.bin.tvpart"] = std::string(4096, 'X');
        planted[".big.bin.tvresume"] =
            "tvresume 1\naddress=" + trusted.url() + "\ntarget=" + got +
            "/big.bin\netag=\"one\"\nlast-modified=\ntotal=" + std::to_string(body.size()) +
            "\nheld=4096\n";
    }
    test::writeBytes(dir / "evil.html", "<a href=\"" + server.url("/evil/.big.bin.tvpart") +
                                            "\">p</a> <a href=\"" +
                                            server.url("/evil/.big.bin.tvresume") + "\">r</a>");
    GrabRun evil = grab("--links --download " + got + " " + (dir / "evil.html"), dir);
    EXPECT_EQ(evil.status, 0) << evil.err;
    test::writeBytes(dir / "trusted.html", "<a href=\"" + trusted.url() + "\">big</a>");
    GrabRun r = grab("--links --download " + got + " " + (dir / "trusted.html"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "download finished. 0 error(s)\n");
    EXPECT_TRUE(test::readBytes(got + "/big.bin") == body);
    const auto requests = trusted.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("Range:"), std::string::npos);
    std::vector<std::string> files = filesIn(got);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"_big.bin.tvpart", "_big.bin.tvresume", "big.bin"}));
}

// A full disk (the file size limit stands in for it) with resume on: the
// resumable body fails with its reason, keeps no part file that would take
// the next file's room, and the next address lands.
TEST_F(GrabDownloadTest, AFullDiskWithResumeKeepsNoPartAndTheRunGoesOn) {
    RangedFileServer big(std::string(1 << 20, 'b'));
    const std::string got = dir / "got";
    test::writeBytes(dir / "settings.ini", "netresume=1\r\n");
    test::writeBytes(dir / "list.html", "<a href=\"" + big.url() + "\">big</a> <a href=\"" +
                                            server.url("/d/a.zip") + "\">a</a>");
    const pid_t pid = startGrab(
        {"--settings", dir / "settings.ini", "--links", "--download", got, dir / "list.html"}, dir,
        64 * 1024);
    ASSERT_GT(pid, 0);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st)) << st;
    EXPECT_EQ(WEXITSTATUS(st), 1);
    const std::string err = test::readBytes(dir / "stderr.txt");
    EXPECT_NE(err.find(std::string(std::strerror(EFBIG)) + " (" + std::to_string(EFBIG) +
                       ") - Url: " + big.url() + "\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(filesIn(got), std::vector<std::string>{"a.zip"});
    EXPECT_TRUE(filesIn(dir / "state").empty()) << ::testing::PrintToString(filesIn(dir / "state"));
}

// A busy answer within netretrymax is waited out (here its 1 s) and asked
// once more: the file comes, no error line. With netretrymax=0 it is the
// error line at once.
TEST_F(GrabDownloadTest, ABusyServerIsAskedOnceMore) {
    const std::string address = server.url("/busy/once/1/a.zip");
    test::writeBytes(dir / "list.html", "<a href=\"" + address + "\">a</a>");
    GrabRun r = grab("--links --download " + (dir / "got") + " " + (dir / "list.html"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(got("a.zip"), "zip");
    EXPECT_EQ(hits(), 2);

    test::writeBytes(dir / "off.ini", "netretrymax=0\r\n");
    std::filesystem::remove_all(dir / "got");
    {
        std::lock_guard<std::mutex> l(m);
        busyHits = 0;
    }
    r = grab("--settings " + (dir / "off.ini") + " --links --download " + (dir / "got") + " " +
                 (dir / "list.html"),
             dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: Http Code not OK (200):503 - Url: " + address + "\n");
    EXPECT_EQ(hits(), 1);
}

// SIGINT during the wait stops the run at once, as during a read: the busy
// answer's line, no file, and the program ends by the signal.
TEST_F(GrabDownloadTest, AStopSignalDuringTheWaitEndsIt) {
    const std::string address = server.url("/busy/always/100/a.zip");
    test::writeBytes(dir / "list.html", "<a href=\"" + address + "\">a</a>");
    const std::string folder = dir / "got";
    const pid_t pid = startGrab({"--links", "--download", folder, dir / "list.html"}, dir);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 4000 && hits() == 0; ++i) ::usleep(2000);
    EXPECT_EQ(hits(), 1);
    ::kill(pid, SIGINT);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(st)) << st;
    if (WIFSIGNALED(st)) {
        EXPECT_EQ(WTERMSIG(st), SIGINT);
    }
    EXPECT_EQ(hits(), 1);
    EXPECT_EQ(test::readBytes(dir / "stderr.txt"),
              "Error: Http Code not OK (200):503 - Url: " + address + "\n");
    EXPECT_TRUE(filesIn(folder).empty()) << ::testing::PrintToString(filesIn(folder));
}

}  // namespace
}  // namespace tv
