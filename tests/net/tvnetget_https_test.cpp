// The request name keeps the scheme a request really used: an https request
// against a loopback TLS server with a certificate made for the test, and the
// naming rule on captured request headers. A certificate that does not pass
// is told apart from a server that cannot be reached.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "net/tvnetget.h"
#include "support/net_support.h"
#include "support/scripted_host.h"
#include "support/test_cert.h"

namespace tv {
namespace {

using namespace nettest;
using test::ScriptedHost;
using test::TestCert;

// Opens /hop, which redirects to /page, so the test covers the scheme across a redirect as well as
// on a plain request.
TEST(NetHttps, RequestNameOfAnHttpsRequestKeepsHttps) {
    Watchdog watchdog;
    TestCert tc;
    // The process id keeps test processes that run at the same time from sharing one file.
    const std::string ca = ::testing::TempDir() + "tvnet_ca_" + std::to_string(::getpid()) + ".pem";
    tc.writePem(ca);
    BasicHttpServer<httplib::SSLServer> server(tc.cert, tc.key);
    server.srv.Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html></html>", "text/html");
    });
    server.srv.Get("/hop", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/page", 302);
    });
    server.start();

    ScriptedHost host{MsgResult::Abort};
    TvNetGet net(&host);
    // The CA file is set before the open because the TLS handshake happens there and no public
    // root vouches for this certificate.
    net.setCaFile(ca);
    net.NetInit("a", 0, "");
    net.setTimeout(5000);
    ASSERT_TRUE(net.NetUrlOpen(server.url("/hop", "https"), "")) << net.NetError();
    // Checked before the body is read: the name is already that of /page, the address after the
    // redirect, and not the /hop that was asked for.
    EXPECT_EQ(net.NetUrlHeaderRequestName(), server.url("/page", "https"));
    ASSERT_TRUE(net.NetUrlRead(false, -1));
    EXPECT_EQ(net.DataText, "<html></html>");
    net.NetClose();
    server.stop();
    std::filesystem::remove(ca);
}

// Not trusted, made for another address, out of date: each is the
// certificate's fault, worded as such, never as a closed port.
TEST(NetHttps, ACertificateThatFailsIsNotAClosedPort) {
    Watchdog watchdog;
    struct Row {
        const char* why;
        std::string ip;
        long validFrom, validTo;
        bool trusted;
        bool opens;
    };
    const Row rows[] = {
        {"not trusted", "127.0.0.1", -3600, 3600, false, false},
        {"another address", "10.0.0.1", -3600, 3600, true, false},
        {"out of date", "127.0.0.1", -7200, -3600, true, false},
        {"good", "127.0.0.1", -3600, 3600, true, true},
    };
    const std::string ca =
        ::testing::TempDir() + "tvnet_ca2_" + std::to_string(::getpid()) + ".pem";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        TestCert tc(r.ip, r.validFrom, r.validTo);
        tc.writePem(ca);
        BasicHttpServer<httplib::SSLServer> server(tc.cert, tc.key);
        server.srv.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html></html>", "text/html");
        });
        server.start();
        TvNetGet net;
        if (r.trusted) net.setCaFile(ca);
        net.NetInit("a", 0, "");
        net.setTimeout(5000);
        EXPECT_EQ(net.NetUrlOpen(server.url("/page", "https"), ""), r.opens) << net.NetError();
        if (!r.opens) {
            EXPECT_EQ(net.NetError(), "The certificate authority is invalid or incorrect");
        }
        net.NetClose();
        server.stop();
    }
    std::filesystem::remove(ca);
    TvNetGet net;
    net.NetInit("a", 0, "");
    EXPECT_FALSE(net.NetUrlOpen("https://127.0.0.1:" + std::to_string(closedPort()) + "/", ""));
    EXPECT_EQ(net.NetError(), "The attempt to connect to the server failed.");
}

// The header lines are separated by zero bytes. The s suffix keeps them in the string, where a
// plain C string would end at the first one.
TEST(NetRequestName, FromCapturedRequestHeaders) {
    using namespace std::string_literals;
    struct Case {
        std::string headers;
        std::string scheme;
        std::string name;
    };
    const Case cases[] = {
        {"GET /a/b.html HTTP/1.1\0Host: srv.dom\0Accept: */*"s, "https",
         "https://srv.dom/a/b.html"},
        {"GET /a HTTP/1.1\0host: srv.dom:8080"s, "http", "http://srv.dom:8080/a"},
        {"GET /x HTTP/1.1\0HOST: h"s, "", "http://h/x"},
        // Through a proxy the request line holds the full address.
        {"GET http://far/x HTTP/1.1\0Host: far"s, "http", "http://far/x"},
        {"GET file:///tmp/a HTTP/1.0"s, "file", "file:///tmp/a"},
        // No " HTTP/": host and the whole rest; not a GET: the host alone.
        {"GET /odd\0Host: h"s, "http", "h/odd"},
        {"HEAD /x HTTP/1.1\0Host: h"s, "http", "h"},
        {"get /x HTTP/1.1\0Host: h"s, "http", "h"},
        {""s, "http", ""},
        // The last " HTTP/" ends the path.
        {"GET /a HTTP/b HTTP/1.1\0Host: h"s, "http", "http://h/a HTTP/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequestNameFromHeaders(c.headers, c.scheme), c.name) << c.headers;
}

}  // namespace
}  // namespace tv
