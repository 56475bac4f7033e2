// Sessions that log in: a cookies file read once at the session's start (and
// the cookies a browser handed over, beside it), a
// netrc that gives Basic credentials to the host it names and to no other,
// even after a redirect.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "net/tvnetget.h"
#include "support/fifo.h"
#include "support/net_support.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"

namespace tv {
namespace {

using namespace nettest;
using test::ScriptedHost;

std::string cookieLine(const std::string& value) {
    return "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\t" + value + "\n";
}

// HOME pointed at a folder of the test's own while it runs.
class HomeAt {
  public:
    explicit HomeAt(const std::string& home) {
        if (const char* h = std::getenv("HOME")) old_ = h;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeAt() { ::setenv("HOME", old_.c_str(), 1); }
    HomeAt(const HomeAt&) = delete;
    HomeAt& operator=(const HomeAt&) = delete;

  private:
    std::string old_;
};

class NetLogin : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& s = server.srv;
        // The file of a site behind a login: 403 without its session cookie.
        s.Get("/members/file.zip", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Cookie").find("session=abc123") == std::string::npos) {
                res.status = 403;
                res.set_content("forbidden", "text/plain");
                return;
            }
            res.set_content("zip", "application/zip");
        });
        // Basic auth as alice:s3cret.
        s.Get("/basic", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Authorization") != "Basic YWxpY2U6czNjcmV0") {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"t\"");
                res.set_content("who?", "text/plain");
                return;
            }
            res.set_content("welcome", "text/plain");
        });
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string out;
            for (const auto& [k, v] : req.headers) out += k + ": " + v + "\n";
            res.set_content(out, "text/plain");
        });
        s.Get("/to-same", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/echo", 302);
        });
        // The same server under another host name: for curl another host.
        s.Get("/to-other", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://localhost:" + std::to_string(server.port) + "/echo", 302);
        });
        server.start();
        net.setTimeout(5000);
    }
    void TearDown() override {
        net.NetClose();
        server.stop();
    }

    void init(const std::string& cookieFile, bool netrc) {
        net.setLogins(cookieFile, netrc);
        ASSERT_NE(net.NetInit("tarvik-test", 0, ""), 0u);
    }
    std::string fetch(const std::string& path) {
        if (!net.NetUrlOpen(server.url(path), "") || !net.NetUrlRead()) return "failed";
        std::string body = net.DataText;
        net.NetUrlClose();
        return body;
    }

    Watchdog watchdog;
    HttpServer server;
    test::TempDir dir;
    ScriptedHost host{MsgResult::Abort};
    TvNetGet net{&host};
};

TEST_F(NetLogin, TheCookiesFileOpensTheDoor) {
    init("", false);
    EXPECT_EQ(fetch("/members/file.zip"), "forbidden");
    test::writeBytes(dir / "cookies.txt", "# Netscape HTTP Cookie File\n" + cookieLine("abc123"));
    init(dir / "cookies.txt", false);
    EXPECT_EQ(fetch("/members/file.zip"), "zip");
    EXPECT_EQ(net.loginNotes(), "");
}

// The file is read at the session's start only: what changes in it later
// reaches the next session, not the next request.
TEST_F(NetLogin, TheCookiesFileIsReadOncePerSession) {
    const std::string file = dir / "cookies.txt";
    test::writeBytes(file, cookieLine("first"));
    init(file, false);
    EXPECT_NE(fetch("/echo").find("Cookie: session=first\n"), std::string::npos);
    test::writeBytes(file, cookieLine("second"));
    const std::string again = fetch("/echo");
    EXPECT_NE(again.find("Cookie: session=first\n"), std::string::npos) << again;
    EXPECT_EQ(again.find("second"), std::string::npos) << again;
    init(file, false);
    EXPECT_NE(fetch("/echo").find("Cookie: session=second\n"), std::string::npos);
}

TEST_F(NetLogin, BadLinesAreSkippedAndTheGoodOnesKept) {
    test::writeBytes(dir / "cookies.txt",
                     "garbage\n" + cookieLine("abc123") +
                         "ALL\nFLUSH\nSet-Cookie: evil=1; domain=127.0.0.1\n"
                         "127.0.0.1\tFALSE\t/\tFALSE\t0\tshort\n"
                         "127.0.0.1\tFALSE\t/\tFALSE\tsoon\tbad\tdate\n\x01\t\t\t\t\t\t\n");
    init(dir / "cookies.txt", false);
    const std::string echo = fetch("/echo");
    EXPECT_NE(echo.find("Cookie: session=abc123\n"), std::string::npos) << echo;
    EXPECT_EQ(echo.find("evil"), std::string::npos) << echo;
    EXPECT_EQ(echo.find("short"), std::string::npos) << echo;
    EXPECT_NE(net.loginNotes().find("has 7 lines that are no cookie"), std::string::npos)
        << net.loginNotes();
    EXPECT_EQ(net.loginNotes().find("abc123"), std::string::npos);
}

// A FIFO at the name neither holds the session's start nor is read.
TEST_F(NetLogin, ACookiesFileThatIsNoRegularFileIsNotRead) {
    test::FifoGuard fifo(dir / "cookies.txt");
    init(dir / "cookies.txt", false);
    EXPECT_NE(net.loginNotes().find("cannot be read"), std::string::npos) << net.loginNotes();
    EXPECT_EQ(fetch("/members/file.zip"), "forbidden");
}

TEST_F(NetLogin, NetrcLogsInOnlyWhenOnAndPrivate) {
    HomeAt home(dir.path());
    const std::string netrc = dir / ".netrc";
    test::writeBytes(netrc, "machine 127.0.0.1 login alice password s3cret\n");
    ::chmod(netrc.c_str(), 0600);
    init("", true);
    EXPECT_EQ(fetch("/basic"), "welcome");
    init("", false);
    EXPECT_EQ(fetch("/basic"), "who?");
    ::chmod(netrc.c_str(), 0644);
    init("", true);
    EXPECT_EQ(fetch("/basic"), "who?");
    EXPECT_NE(net.loginNotes().find(".netrc is not used"), std::string::npos);
}

TEST_F(NetLogin, NetrcCredentialsNeverFollowARedirectToAnotherHost) {
    HomeAt home(dir.path());
    const std::string netrc = dir / ".netrc";
    test::writeBytes(netrc, "machine 127.0.0.1 login alice password s3cret\n");
    ::chmod(netrc.c_str(), 0600);
    init("", true);
    EXPECT_NE(fetch("/to-same").find("Authorization: Basic YWxpY2U6czNjcmV0\n"), std::string::npos);
    const std::string other = fetch("/to-other");
    EXPECT_NE(other.find("Host: localhost:"), std::string::npos) << other;
    EXPECT_EQ(other.find("Authorization"), std::string::npos) << other;
}

// The browser's cookies for a window go into each session it opens, beside
// the cookies file's, until the window ends.
TEST_F(NetLogin, SessionCookiesGoWithEverySessionBesideTheFile) {
    test::writeBytes(dir / "cookies.txt", "127.0.0.1\tFALSE\t/\tFALSE\t0\tfromfile\t1\n");
    net.setSessionCookies({"127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123"});
    for (int session = 0; session < 2; ++session) {
        init(dir / "cookies.txt", false);
        const std::string echo = fetch("/echo");
        EXPECT_NE(echo.find("session=abc123"), std::string::npos) << echo;
        EXPECT_NE(echo.find("fromfile=1"), std::string::npos) << echo;
    }
    EXPECT_EQ(fetch("/members/file.zip"), "zip");
    net.setSessionCookies({});
    init("", false);
    EXPECT_EQ(fetch("/members/file.zip"), "forbidden");
}

}  // namespace
}  // namespace tv
