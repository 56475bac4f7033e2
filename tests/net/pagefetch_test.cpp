// The window-free Get: request headers, the type check, body and final
// address, and the error texts.
#include "net/pagefetch.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "net/tvnetget.h"
#include "support/net_support.h"

namespace tv {
namespace {

using namespace nettest;

// Runs FetchPage against a local HTTP server whose routes each provoke one outcome: a page echoing
// the request headers, a non-HTML type, a redirect, and any status asked for. Each TEST_F gets its
// own server, with the routes registered before it starts. The tests then read the result's
// outcome, body, type, address and error together, since a refused or failed fetch still fills
// some of them. The PageAddress tests at the end need no server and check the address completion
// and header block alone.
class PageFetch : public ::testing::Test {
  protected:
    void SetUp() override {
        // Echoing both headers in the body lets a test see what really arrived at the server.
        server.srv.Get("/page", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<html>" + req.get_header_value("User-Agent") + "|" +
                                req.get_header_value("accept") + "</html>",
                            "text/html; charset=utf-8");
        });
        server.srv.Get("/zip", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("PK", "application/zip");
        });
        server.srv.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/page", 301);
        });
        // The captured digits become the status. Every status carries the same HTML body, so an
        // empty body in the result comes from the fetch and not from the server.
        server.srv.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("<html><a href=\"x.html\">x</a></html>", "text/html");
        });
        server.start();
    }
    // Declared before the server, so it is built first and destroyed after it.
    Watchdog watchdog;
    HttpServer server;
};

TEST_F(PageFetch, SendsAgentAndAcceptAndReturnsBodyAndFinalAddress) {
    PageFetchOptions o;
    // Sent as is, the line break would start a second header. With it removed, the rest joins the
    // agent's value, as the echoed body shows.
    o.agent = "tarvik/1\r\nX-Bad: 1";
    o.timeoutMs = 5000;
    // Starting at the redirect shows that the headers also go out with the request that follows
    // it.
    PageFetchResult r = FetchPage(server.url("/moved"), o);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "<html>tarvik/1X-Bad: 1|*/html</html>");
    EXPECT_EQ(r.finalAddress, server.url("/page"));
    // The charset parameter is cut from the type.
    EXPECT_EQ(r.contentType, "text/html");
    EXPECT_EQ(r.statusCode, 200);
}

TEST_F(PageFetch, OtherTypesAreRefusedUnlessAccepted) {
    PageFetchOptions o;
    o.timeoutMs = 5000;
    PageFetchResult r = FetchPage(server.url("/zip"), o);
    EXPECT_EQ(r.outcome, PageFetchOutcome::Declined);
    EXPECT_EQ(r.contentType, "application/zip");
    // The size is text, here the length of "PK", and is filled in although the page was declined.
    EXPECT_EQ(r.size, "2");
    o.acceptNonHtml = true;
    r = FetchPage(server.url("/zip"), o);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.body, "PK");

    TvNetGet net;
    net.NetInit("", 0, "");
    std::string askedType, askedSize;
    // With a session of the caller's own, the callback decides on the type: returning false gives
    // Declined.
    r = FetchPageWith(net, server.url("/zip"), "", 5000,
                      [&](const std::string& type, const std::string& size) {
                          askedType = type;
                          askedSize = size;
                          return false;
                      });
    EXPECT_EQ(r.outcome, PageFetchOutcome::Declined);
    EXPECT_EQ(askedType, "application/zip");
    EXPECT_EQ(askedSize, "2");
}

TEST_F(PageFetch, FailureGivesTheErrorText) {
    PageFetchOptions o;
    o.timeoutMs = 5000;
    PageFetchResult r = FetchPage("http://127.0.0.1:" + std::to_string(closedPort()) + "/", o);
    EXPECT_EQ(r.outcome, PageFetchOutcome::OpenFailed);
    EXPECT_EQ(r.error, "Error: The attempt to connect to the server failed.");
}

// The final status decides: an error page is a failed open, with the download
// log's line, and its body is never read.
TEST_F(PageFetch, StatusOutside200To299IsAFailedOpen) {
    PageFetchOptions o;
    o.timeoutMs = 5000;
    // 299 and 300 sit on either side of the upper bound. The route sends no Location, so 300 and
    // 304 are final answers too.
    for (int status : {200, 203, 299, 300, 304, 404, 410, 500}) {
        SCOPED_TRACE(status);
        const std::string url = server.url("/status/" + std::to_string(status));
        PageFetchResult r = FetchPage(url, o);
        EXPECT_EQ(r.statusCode, status);
        if (status >= 200 && status <= 299) {
            EXPECT_TRUE(r.ok()) << r.error;
        } else {
            EXPECT_EQ(r.outcome, PageFetchOutcome::OpenFailed);
            EXPECT_EQ(r.error,
                      "Error: Http Code not OK (200):" + std::to_string(status) + " - Url: " + url);
            EXPECT_TRUE(r.body.empty());
        }
    }
}

TEST_F(PageFetch, FileAddressNeedsNoSession) {
    // A proxy mode that opens no session still reads local files.
    const std::string path = ::testing::TempDir() + "tvnet_page_" + std::to_string(::getpid());
    { std::ofstream(path, std::ios::binary) << "<html>local</html>"; }
    PageFetchOptions o;
    o.proxyMode = 2;
    o.acceptNonHtml = true;
    PageFetchResult r = FetchPage("file://" + path, o);
    // Removed before the assertion, because a failing ASSERT leaves the test at once and would
    // leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "<html>local</html>");
    // Other addresses need the session.
    r = FetchPage(server.url("/page"), o);
    EXPECT_EQ(r.outcome, PageFetchOutcome::OpenFailed);
}

TEST(PageAddress, CompletedLikeTheGetButton) {
    struct Case {
        const char* typed;
        const char* address;
    };
    const Case cases[] = {{"  server.dom/a", "http://server.dom/a"},
                          {"server.dom", "http://server.dom/"},
                          {"https://s.dom/x ", "https://s.dom/x "},
                          {"file:///tmp/x", "file:///tmp/x"}};
    for (const Case& c : cases) EXPECT_EQ(CompletePageAddress(c.typed), c.address) << c.typed;
}

TEST(PageAddress, RequestHeadersOfGet) {
    // Each header line ends in CRLF, so a break left inside the agent would split the block.
    EXPECT_EQ(PageRequestHeaders("ag\r\nent"), "User-Agent: agent\r\naccept: */html\r\n");
}

}  // namespace
}  // namespace tv
