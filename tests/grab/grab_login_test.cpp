// tarvik-grab behind a login: --cookies opens a members' page and its file
// (the page fetch and the download run alike), a file that cannot be read is
// an error before any request, and ~/.netrc logs in unless --no-netrc.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/net_support.h"
#include "support/run_grab.h"
#include "support/tempdir.h"

namespace tv {
namespace {

using namespace std::chrono_literals;

struct GrabResult {
    int status = -1;
    std::string out, err;
};

class GrabLogin : public ::testing::Test {
  protected:
    GrabLogin() {
        auto members = [](const std::string& body, const char* type) {
            return [body, type](const httplib::Request& req, httplib::Response& res) {
                if (req.get_header_value("Cookie").find("session=abc123") == std::string::npos) {
                    res.status = 403;
                    res.set_content("forbidden", "text/plain");
                    return;
                }
                res.set_content(body, type);
            };
        };
        server.srv.Get("/members/page.html", members("<a href=\"file.zip\">f</a>", "text/html"));
        server.srv.Get("/members/file.zip", members("zip", "application/zip"));
        server.srv.Get("/basic/file.zip", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Authorization") != "Basic YWxpY2U6czNjcmV0") {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"t\"");
                return;
            }
            res.set_content("basic zip", "application/zip");
        });
        server.start();
        if (const char* h = std::getenv("HOME")) oldHome = h;
        ::setenv("HOME", dir.path().c_str(), 1);
        ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        test::writeBytes(dir / "settings.ini", "");
        test::writeBytes(dir / "cookies.txt",
                         "# Netscape HTTP Cookie File\n"
                         "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123\n");
    }
    ~GrabLogin() override {
        ::setenv("HOME", oldHome.c_str(), 1);
        ::unsetenv("XDG_STATE_HOME");
    }
    GrabResult grab(const std::string& args) {
        const std::string errFile = dir / "stderr.txt";
        test::GrabRun r =
            test::runGrab("--settings " + (dir / "settings.ini") + " " + args + " 2>" + errFile);
        return {r.status, r.out, test::readBytes(errFile)};
    }
    std::string got(const std::string& name) const {
        return test::readBytes(dir / ("got/" + name));
    }

    nettest::Watchdog watchdog{20s};
    nettest::HttpServer server;
    test::TempDir dir;
    std::string oldHome;
};

TEST_F(GrabLogin, CookiesOpenTheMembersPageAndItsFile) {
    const std::string page = server.url("/members/page.html");
    GrabResult r = grab("--links --download " + (dir / "got") + " " + page);
    EXPECT_EQ(r.status, 2) << r.err;  // the page itself is refused
    EXPECT_EQ(got("file.zip"), "");

    r = grab("--links --download " + (dir / "got") + " --cookies " + (dir / "cookies.txt") + " " +
             page);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "download finished. 0 error(s)\n");
    EXPECT_EQ(got("file.zip"), "zip");
    EXPECT_EQ(r.err.find("abc123"), std::string::npos) << r.err;
}

TEST_F(GrabLogin, AListDownloadSendsTheCookiesToo) {
    test::writeBytes(dir / "list.txt", server.url("/members/file.zip") + "\n");
    GrabResult r = grab("--list --download " + (dir / "got") + " " + (dir / "list.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("403"), std::string::npos) << r.err;
    r = grab("--list --download " + (dir / "got") + " --cookies " + (dir / "cookies.txt") + " " +
             (dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got("file.zip"), "zip");
}

TEST_F(GrabLogin, ACookiesFileThatCannotBeReadIsAnErrorBeforeAnyRequest) {
    test::writeBytes(dir / "list.txt", server.url("/members/file.zip") + "\n");
    GrabResult r = grab("--list --download " + (dir / "got") + " --cookies " + (dir / "none.txt") +
                        " " + (dir / "list.txt"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tarvik-grab: cannot read the cookies file " + (dir / "none.txt") +
                         ": No such file or directory\n");
    test::writeBytes(dir / "bad.txt", "junk\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123\n");
    r = grab("--list --download " + (dir / "got") + " --cookies " + (dir / "bad.txt") + " " +
             (dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("has 1 lines that are no cookie; they are skipped"), std::string::npos)
        << r.err;
}

TEST_F(GrabLogin, NetrcLogsInUnlessTurnedOff) {
    const std::string netrc = dir / ".netrc";
    test::writeBytes(netrc, "machine 127.0.0.1 login alice password s3cret\n");
    ::chmod(netrc.c_str(), 0600);
    test::writeBytes(dir / "list.txt", server.url("/basic/file.zip") + "\n");
    const std::string args = "--list --download " + (dir / "got") + " " + (dir / "list.txt");
    GrabResult r = grab("--no-netrc " + args);
    EXPECT_EQ(r.status, 1) << r.err;
    r = grab(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got("file.zip"), "basic zip");
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
    ::chmod(netrc.c_str(), 0644);
    r = grab(args + " --exists overwrite");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(".netrc is not used"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tv
