// The version check: the comparison's three-part rule, the reply parser's
// markers, line ends and free text, and whole checks against loopback
// servers (a verdict at the same place, a move, a loop of moves, a server
// that never answers) over https, and the plain-http fallback that believes
// nothing but the verdict.
#include "tools/versioncheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "core/settings.h"
#include "support/net_support.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"
#include "support/test_cert.h"

namespace tv {
namespace {

using namespace nettest;

// Checks the version comparison and the reply parser on plain tables, then drives whole checks
// over HTTP on the loopback address. The expected verdicts are relative to this running version,
// and the expected texts spell it out as 2.1.9, so a change here means changing both. In the whole
// checks a handler builds its answer with reply(), the fixture's store says where to ask, and
// run() returns the text while leaving its counters in the fixture. The store outlives a run, so a
// place taken over by one check is where the next one starts.
const ProgramVersion kRunning{2, 1, 9};

TEST(VersionCompare, Table) {
    // The first part that differs decides: 2.0.100 is older than 2.1.9 because 0 < 1 in the
    // middle, whatever follows. Leading zeros do not matter, so 02.01.09 equals 2.1.9. Anything
    // but exactly three numbers cannot be compared, and neither can a part too large for 32 bits,
    // such as 99999999999.
    struct Case {
        const char* v;
        VersionVerdict verdict;
    } cases[] = {
        {"2.1.9", VersionVerdict::UpToDate},
        {"2.1.10", VersionVerdict::NewerAvailable},  // numbers, not text
        {"2.1.8", VersionVerdict::PreRelease},
        {"3.0.0", VersionVerdict::NewerAvailable},
        {"1.9.99", VersionVerdict::PreRelease},
        {"2.2.0", VersionVerdict::NewerAvailable},
        {"2.0.100", VersionVerdict::PreRelease},
        {"02.01.09", VersionVerdict::UpToDate},
        {"2.1", VersionVerdict::NotComparable},
        {"2.1.9.1", VersionVerdict::NotComparable},
        {"", VersionVerdict::NotComparable},
        {"2.1.x", VersionVerdict::NotComparable},
        {"2..9", VersionVerdict::NotComparable},
        {"2.1.9b", VersionVerdict::NotComparable},
        {"2.1.99999999999", VersionVerdict::NotComparable},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionCompare(c.v, kRunning), c.verdict) << c.v;
}

// Builds a reply that parses, with noise around the useful lines: text before the start marker, a
// comment line, an unknown key and text after %eof%. Server and path decide what a check makes of
// it: the place just asked leads to a verdict, any other place is a move.
std::string reply(const std::string& server, const std::string& path, const std::string& version,
                  const std::string& freeText = "Free\r\n") {
    return "junk before\r\n%versionstrings%\r\n// a comment\r\nversion=" + version +
           "\r\nwebserver=" + server + "\r\nweburlver=" + path +
           "\r\nunknown=ignored\r\nwebhomepage=http://home.example/\r\n"
           "%versionstrings end%\r\n" +
           freeText + "%eof%trailing";
}

TEST(ParseVersionReply, KeysMarkersAndFreeText) {
    VersionReply r = ParseVersionReply(reply("h/", "v.php", "2.1.7", "Line one\r\n\r\nLine three"));
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.version, "2.1.7");
    EXPECT_EQ(r.webserver, "h/");
    EXPECT_EQ(r.weburlver, "v.php");
    EXPECT_EQ(r.webhomepage, "http://home.example/");
    EXPECT_EQ(r.freeText, "Line one\r\n\r\nLine three");  // its own line breaks

    // A valid reply needs the start marker with its CR LF, the four keys version, webserver,
    // weburlver and webhomepage, and %eof%. The end marker may be absent, but when present it
    // closes the key section, so a webhomepage behind it counts as missing.
    struct Case {
        const char* why;
        std::string text;
        bool valid;
    } cases[] = {
        {"no start marker", "version=1.2.3\r\n%eof%", false},
        {"start marker without CR LF", "%versionstrings%\nversion=1\r\n%eof%", false},
        {"no eof", reply("h/", "v", "1.2.3").substr(0, reply("h/", "v", "1.2.3").find("%eof%")),
         false},
        {"a key missing",
         "%versionstrings%\r\nversion=1.2.3\r\nwebserver=h/\r\nweburlver=v\r\n%eof%", false},
        {"keys after the end marker do not count",
         "%versionstrings%\r\nversion=1.2.3\r\nwebserver=h/\r\nweburlver=v\r\n"
         "%versionstrings end%\r\nwebhomepage=x\r\n%eof%",
         false},
        {"keys are case-sensitive",
         "%versionstrings%\r\nVersion=1.2.3\r\nwebserver=h/\r\nweburlver=v\r\n"
         "webhomepage=x\r\n%eof%",
         false},
        {"no end marker: free text after the last CR LF",
         "%versionstrings%\r\n  version=1.2.3  \r\nwebserver=h/\r\nweburlver=a=b\r\n"
         "webhomepage=x\r\ntail%eof%",
         true},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseVersionReply(c.text).valid, c.valid) << c.why;
    // Index 6 is the last row, the one without an end marker; a row inserted above it shifts this
    // index.
    VersionReply noEnd = ParseVersionReply(cases[6].text);
    EXPECT_EQ(noEnd.version, "1.2.3");  // the line is trimmed
    EXPECT_EQ(noEnd.weburlver, "a=b");  // split at the first "="
    EXPECT_EQ(noEnd.freeText, "tail");
}

// The reply's lines end where the settings file's do: a lone CR ends a line,
// so a value can never carry one into the file (where it would start a line
// of its own); other control characters leave the values.
TEST(ParseVersionReply, LinesEndAsInTheSettingsFile) {
    struct Case {
        const char* why;
        std::string keys;  // the key lines, between the markers
        std::string homepage, server, freeText;
    } cases[] = {
        {"a lone CR ends a line",
         "version=2.1.9\rwebserver=h/\rweburlver=v\rwebhomepage=http://x/\rsavedir=/tmp/"
         "evil/\rnetProxyUse=1\rnetProxy=attacker:3128\rReRoute_Aria2Rpc=http://attacker/"
         "jsonrpc\r",
         "http://x/", "h/", "Free\r\n"},
        {"CR LF and CR mixed", "version=2.1.9\r\nwebserver=h/\rweburlver=v\r\nwebhomepage=w\r", "w",
         "h/", "Free\r\n"},
        {"a lone LF stays in the line and leaves the value",
         "version=2.1.9\r\nwebserver=h/\nnetProxy=a\r\nweburlver=v\r\nwebhomepage=w\x01\t!\r\n",
         "w!", "h/netProxy=a", "Free\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VersionReply r = ParseVersionReply("%versionstrings%\r\n" + c.keys +
                                           "%versionstrings end%\rFree\r\n%eof%");
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.webhomepage, c.homepage);
        EXPECT_EQ(r.webserver, c.server);
        EXPECT_EQ(r.freeText, c.freeText);
    }
    // Without the end marker the free text begins after the last CR.
    EXPECT_EQ(ParseVersionReply("%versionstrings%\r\nversion=1\rwebserver=h\rweburlver=v\r"
                                "webhomepage=w\rtail\n%eof%")
                  .freeText,
              "tail\n");
}

class VersionCheckTest : public ::testing::Test {
  protected:
    // The program's web server, over https with the test's certificate.
    using HttpsServer = BasicHttpServer<httplib::SSLServer>;
    void SetUp() override {
        store.Settings_Defaults(dir.path(), "tarvik");
        ini = store.settingsFile();
        ca = dir / "ca.pem";
        cert.writePem(ca);
    }

    template <class Server>
    std::string placeOf(const Server& s, const std::string& prefix = "") const {
        return "127.0.0.1:" + std::to_string(s.port) + "/" + prefix;
    }
    template <class Server>
    void point(const Server& s, const std::string& prefix = "") {
        store.values.webserver = placeOf(s, prefix);
        store.values.weburlver = "ver.php";
    }
    std::string run(int timeoutMs = 5000) {
        VersionCheck check(store, &host, kRunning);
        check.timeoutMs = timeoutMs;
        check.caFile = ca;
        std::string text = check.Check();
        requests = check.requests();
        moves = check.moves();
        return text;
    }

    test::TempDir dir;
    test::TestCert cert;
    std::string ca;
    test::ScriptedHost host;
    SettingsStore store;
    std::string ini;
    int requests = 0, moves = 0;
    Watchdog watchdog{std::chrono::seconds(30)};
};

TEST_F(VersionCheckTest, VerdictsAtTheSamePlaceAndTheFreeTextAfterTwoEmptyLines) {
    HttpsServer server{cert.cert, cert.key};
    std::string version;
    std::string accept;
    server.srv.Get("/ver.php", [&](const httplib::Request& req, httplib::Response& res) {
        accept = req.get_header_value("accept");
        res.set_content(reply(placeOf(server), "ver.php", version, "News:\r\n  indented\r\n"),
                        "text/plain");
    });
    server.start();
    point(server);
    struct Case {
        const char* version;
        std::string text;
    } cases[] = {
        {"2.1.9", "Your version (2.1.9) is up-to-date !"},
        {"2.1.10", "A new version (2.1.10) is available. Your Version is 2.1.9."},
        {"2.1.8", "You got pre-release 2.1.9. Latest version for Download is 2.1.8."},
        {"2.1", "Cannot verify Version number (yours:2.1.9, available:2.1). Sorry."},
    };
    for (const Case& c : cases) {
        version = c.version;
        std::filesystem::remove(ini);
        EXPECT_EQ(run(), c.text + "\r\n\r\nNews:\r\n  indented\r\n") << c.version;
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(moves, 0);
        EXPECT_TRUE(std::filesystem::exists(ini)) << "the verdict writes the settings file";
    }
    EXPECT_EQ(accept, "*/html");
    EXPECT_EQ(store.values.webhomepage, "http://home.example/");
}

TEST_F(VersionCheckTest, AMoveAsksTheNewPlaceAndIsStored) {
    HttpsServer second{cert.cert, cert.key};
    second.srv.Get("/new/check.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(reply(placeOf(second, "new/"), "check.php", "2.1.9"), "text/plain");
    });
    second.start();
    HttpsServer first{cert.cert, cert.key};
    first.srv.Get("/ver.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(reply(placeOf(second, "new/"), "check.php", "9.9.9"), "text/plain");
    });
    first.start();
    point(first);
    EXPECT_EQ(run(), "Your version (2.1.9) is up-to-date !\r\n\r\nFree\r\n");
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(store.values.webserver, placeOf(second, "new/"));
    EXPECT_EQ(store.values.weburlver, "check.php");
    SettingsStore reread;
    reread.Settings_Defaults(dir.path(), "tarvik");
    reread.Settings_Read(ini);
    EXPECT_EQ(reread.values.webserver, placeOf(second, "new/"));
}

TEST_F(VersionCheckTest, ALoopOfMovesStopsAfterFive) {
    // Each reply names the other path, so every answer is a move.
    HttpsServer server{cert.cert, cert.key};
    std::atomic<int> hits{0};
    server.srv.Get(R"(/(a|b)\.php)", [&](const httplib::Request& req, httplib::Response& res) {
        ++hits;
        res.set_content(reply(placeOf(server), req.matches[1] == "a" ? "b.php" : "a.php", "2.1.9"),
                        "text/plain");
    });
    server.start();
    point(server);
    store.values.weburlver = "a.php";
    const Settings before = store.values;
    EXPECT_EQ(run(), kVersionNotParsed);
    EXPECT_EQ(moves, VersionCheck::kMaxMoves);
    EXPECT_EQ(hits.load(), VersionCheck::kMaxMoves + 1);
    EXPECT_EQ(store.values, before) << "the place the user had stays";
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(VersionCheckTest, FailuresNameTheirCause) {
    HttpsServer server{cert.cert, cert.key};
    server.srv.Get("/ver.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("no markers here", "text/plain");
    });
    server.srv.Get("/noeof.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("%versionstrings%\r\nversion=2.1.9\r\n", "text/plain");
    });
    server.start();
    point(server);
    EXPECT_EQ(run(), kVersionNotParsed);
    EXPECT_EQ(requests, VersionCheck::kAttempts);
    store.values.weburlver = "noeof.php";
    EXPECT_EQ(run(), kVersionNotParsed);
    EXPECT_EQ(requests, 1);

    // Nothing listening: https cannot connect, nor can plain http after it.
    store.values.webserver = "127.0.0.1:" + std::to_string(test::closedPort()) + "/";
    EXPECT_EQ(run(), kVersionNoConnection);
    EXPECT_EQ(requests, 2 * VersionCheck::kAttempts);
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(VersionCheckTest, AServerThatNeverAnswersEndsTheCheck) {
    HttpsServer server{cert.cert, cert.key};
    Gate gate;
    server.srv.Get("/ver.php", [&](const httplib::Request&, httplib::Response& res) {
        gate.wait(std::chrono::seconds(10));
        res.set_content("late", "text/plain");
    });
    server.start();
    point(server);
    EXPECT_EQ(run(200), kVersionNoConnection);
    EXPECT_EQ(requests, 2 * VersionCheck::kAttempts);
    gate.open();
}

// The reply of the attack: it says "up-to-date", and each lone CR in its
// homepage would have started a line of the settings file.
std::string hostileReply(const std::string& place, const std::string& path) {
    return "%versionstrings%\r\nversion=2.1.9\r\nwebserver=" + place + "\r\nweburlver=" + path +
           "\r\nwebhomepage=http://x/\rsavedir=/tmp/evil/\rnetProxyUse=1\r"
           "netProxy=attacker:3128\rReRoute_Aria2Rpc=http://attacker/jsonrpc\r\n"
           "%versionstrings end%\r\n%eof%";
}

TEST_F(VersionCheckTest, AHostileReplyWritesNoFurtherKeysIntoTheSettingsFile) {
    HttpsServer server{cert.cert, cert.key};
    server.srv.Get("/ver.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(hostileReply(placeOf(server), "ver.php"), "text/plain");
    });
    server.start();
    point(server);
    EXPECT_EQ(run(), "Your version (2.1.9) is up-to-date !\r\n\r\n");
    EXPECT_EQ(store.values.webhomepage, "http://x/");
    SettingsStore next;  // the next start
    next.Settings_Defaults(dir.path(), "tarvik");
    Settings expected = store.values;
    EXPECT_EQ(next.values, expected);
    EXPECT_EQ(next.values.netProxyUse, 0);
    EXPECT_EQ(next.values.netProxy, "");
    EXPECT_EQ(next.values.ReRoute_Aria2Rpc, Settings{}.ReRoute_Aria2Rpc);
    EXPECT_EQ(next.values.savedir, dir / "tmp/");
}

// Anyone on the way can write a plain-http reply: it is asked only when
// https cannot connect, and its verdict is all that is believed. A move, a
// homepage and a line break in it change nothing, and the settings file is
// not written. A reply that reached plain http through a redirect from
// https counts as plain.
TEST_F(VersionCheckTest, PlainHttpOnlyWhenHttpsCannotConnectAndOnlyItsVerdict) {
    HttpServer plain;
    std::atomic<int> plainHits{0};
    plain.srv.Get("/ver.php", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content(hostileReply("elsewhere.example/", "moved.php"), "text/plain");
    });
    plain.start();
    HttpsServer secure{cert.cert, cert.key};
    secure.srv.Get("/ver.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain.url("/ver.php"), 302);
    });
    secure.start();
    struct Case {
        const char* why;
        int port;  // where webserver points
        int requests;
    } cases[] = {
        {"no https on the port", plain.port, VersionCheck::kAttempts + 1},
        {"https redirects to plain http", secure.port, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::filesystem::remove(ini);
        store.values.webserver = "127.0.0.1:" + std::to_string(c.port) + "/";
        store.values.weburlver = "ver.php";
        const Settings before = store.values;
        plainHits = 0;
        EXPECT_EQ(run(), "Your version (2.1.9) is up-to-date !\r\n\r\n");
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(moves, 0);
        EXPECT_EQ(plainHits.load(), 1);
        EXPECT_EQ(store.values, before);
        EXPECT_FALSE(std::filesystem::exists(ini));
    }
}

}  // namespace
}  // namespace tv
