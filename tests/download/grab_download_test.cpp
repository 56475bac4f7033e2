// tarvik-grab --download as a script sees it: files in the folder, the log on
// standard error, the final caption as the last line of standard output, and
// the exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/tempdir.h"
#include "net/net_support.h"
#include "support/run_grab.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

struct GrabRun {
    int status = -1;
    std::string out, err;
};

GrabRun grab(const std::string& args, const test::TempDir& dir) {
    const std::string errFile = dir / "stderr.txt";
    test::GrabRun run = test::runGrab(args + " 2>" + errFile);
    return {run.status, run.out, test::readBytes(errFile)};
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
        server.srv.Get("/d/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<a href=\"a.zip\">a</a> <a href=\"sub/b.zip\">b</a>", "text/html");
        });
        server.start();
        test::writeBytes(dir / "page.html", "<a href=\"a.zip\">a</a> <a href=\"gone\">g</a>");
    }
    std::string got(const std::string& name) const {
        return test::readBytes(dir / ("got/" + name));
    }

    nettest::Watchdog watchdog{20s};
    nettest::HttpServer server;
    test::TempDir dir;
    std::mutex m;
    std::string referer;
};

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

TEST_F(GrabDownloadTest, BadValuesAreErrors) {
    for (const char* args :
         {"--download", "--download x --naming 4", "--download x --exists ask", "--naming 1"}) {
        GrabRun r = grab(std::string(args) + " " + (dir / "page.html"), dir);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

}  // namespace
}  // namespace tv
