// The request name keeps the scheme a request really used: an https request
// against a loopback TLS server with a certificate made for the test, and the
// naming rule on captured request headers.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "net/tvnetget.h"
#include "support/net_support.h"
#include "support/scripted_host.h"

namespace tv {
namespace {

using namespace nettest;
using test::ScriptedHost;

// A self-signed certificate for 127.0.0.1 and its key.
struct TestCert {
    // Owns both handles. The test declares the certificate before the server that receives these
    // raw pointers, so it is destroyed after the server.
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    TestCert() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // The field counts from zero, so 2 means X.509 version 3, the version that may carry the
        // extensions added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Offsets are in seconds from now. The certificate is valid from one hour ago to one hour
        // ahead, so a run never meets an expired one.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Using the subject as issuer too makes the certificate its own issuer, so the same PEM
        // file can serve as the CA file.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (const char* ext : {"IP:127.0.0.1", "critical,CA:TRUE"}) {
            int nid = ext[0] == 'I' ? NID_subject_alt_name : NID_basic_constraints;
            X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, ext);
            X509_add_ext(cert, e, -1);
            // X509_add_ext stores a copy, so the local extension still has to be freed here.
            X509_EXTENSION_free(e);
        }
        // Signing comes last because the signature covers the fields and extensions set above. A
        // later change would make it invalid.
        X509_sign(cert, key, EVP_sha256());
    }
    ~TestCert() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // Writes the certificate without its key, which is enough for a client that has to verify the
    // server.
    void writePem(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
};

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
