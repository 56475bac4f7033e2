// The version check: the comparison's three-part rule, the reply parser's
// markers and free text, and whole checks against loopback servers (a verdict
// at the same place, a move, a loop of moves, a server that never answers).
#include "tools/versioncheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "core/settings.h"
#include "support/net_support.h"
#include "support/scripted_host.h"
#include "support/tempdir.h"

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

class VersionCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store.Settings_Defaults(dir.path(), "tarvik");
        ini = store.settingsFile();
    }
    // Gives host, port and path without a scheme, the form in which both the settings and the
    // replies name a server.
    std::string placeOf(const HttpServer& s, const std::string& prefix = "") const {
        return "127.0.0.1:" + std::to_string(s.port) + "/" + prefix;
    }
    // Called after the server's start(), since the port goes into the stored address.
    void point(const HttpServer& s, const std::string& prefix = "") {
        store.values.webserver = placeOf(s, prefix);
        store.values.weburlver = "ver.php";
    }
    // Each call makes a new VersionCheck, so requests and moves describe the latest run only and
    // do not add up across calls.
    std::string run(int timeoutMs = 5000) {
        VersionCheck check(store, &host, kRunning);
        check.timeoutMs = timeoutMs;
        std::string text = check.Check();
        requests = check.requests();
        moves = check.moves();
        return text;
    }

    test::TempDir dir;
    test::ScriptedHost host;
    SettingsStore store;
    std::string ini;
    int requests = 0, moves = 0;
    Watchdog watchdog{std::chrono::seconds(30)};
};

TEST_F(VersionCheckTest, VerdictsAtTheSamePlaceAndTheFreeTextAfterTwoEmptyLines) {
    HttpServer server;
    std::string version;
    std::string accept;
    // The handler captures version by reference and reads it when a request comes, so one server
    // can answer for all four rows.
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
        // Without this, a file left by the previous row would satisfy the existence check below.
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
    // Declared before first, so it outlives the handler there that refers to it.
    HttpServer second;
    second.srv.Get("/new/check.php", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(reply(placeOf(second, "new/"), "check.php", "2.1.9"), "text/plain");
    });
    second.start();
    HttpServer first;
    first.srv.Get("/ver.php", [&](const httplib::Request&, httplib::Response& res) {
        // 9.9.9 would read as a newer version; the up-to-date verdict below shows that only the
        // new place's reply is judged.
        res.set_content(reply(placeOf(second, "new/"), "check.php", "9.9.9"), "text/plain");
    });
    first.start();
    point(first);
    EXPECT_EQ(run(), "Your version (2.1.9) is up-to-date !\r\n\r\nFree\r\n");
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(store.values.webserver, placeOf(second, "new/"));
    EXPECT_EQ(store.values.weburlver, "check.php");
    // A fresh store read from the file proves that the move was saved, not just kept in memory.
    SettingsStore reread;
    reread.Settings_Defaults(dir.path(), "tarvik");
    reread.Settings_Read(ini);
    EXPECT_EQ(reread.values.webserver, placeOf(second, "new/"));
}

TEST_F(VersionCheckTest, ALoopOfMovesStopsAfterFive) {
    // Each reply names the other path, so every answer is a move.
    HttpServer server;
    // Atomic because the server's handlers run on other threads than the test.
    std::atomic<int> hits{0};
    server.srv.Get(R"(/(a|b)\.php)", [&](const httplib::Request& req, httplib::Response& res) {
        ++hits;
        // Only the path changes, which is enough for a move. The version equals the running one,
        // so a verdict drawn from any of these replies would show as up-to-date instead of the
        // failure text.
        res.set_content(reply(placeOf(server), req.matches[1] == "a" ? "b.php" : "a.php", "2.1.9"),
                        "text/plain");
    });
    server.start();
    point(server);
    store.values.weburlver = "a.php";
    const Settings before = store.values;
    EXPECT_EQ(run(), kVersionNotParsed);
    EXPECT_EQ(moves, VersionCheck::kMaxMoves);
    // One request for the starting place plus one for each move followed.
    EXPECT_EQ(hits.load(), VersionCheck::kMaxMoves + 1);
    EXPECT_EQ(store.values, before) << "the place the user had stays";
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(VersionCheckTest, FailuresNameTheirCause) {
    HttpServer server;
    server.srv.Get("/ver.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("no markers here", "text/plain");
    });
    server.srv.Get("/noeof.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("%versionstrings%\r\nversion=2.1.9\r\n", "text/plain");
    });
    server.start();
    point(server);
    EXPECT_EQ(run(), kVersionNotParsed);
    // A reply without the start marker is asked for again until the attempts run out, whereas the
    // one below, which has the marker but no %eof%, ends the check after a single request.
    EXPECT_EQ(requests, VersionCheck::kAttempts);
    store.values.weburlver = "noeof.php";
    EXPECT_EQ(run(), kVersionNotParsed);
    EXPECT_EQ(requests, 1);

    // Nothing listens on this port, so the failure is one of connection, not of parsing, and it
    // too uses up the attempts.
    store.values.webserver = "127.0.0.1:" + std::to_string(test::closedPort()) + "/";
    EXPECT_EQ(run(), kVersionNoConnection);
    EXPECT_EQ(requests, VersionCheck::kAttempts);
    // Covers all three runs above: none of the failures wrote the settings file.
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(VersionCheckTest, AServerThatNeverAnswersEndsTheCheck) {
    HttpServer server;
    Gate gate;
    server.srv.Get("/ver.php", [&](const httplib::Request&, httplib::Response& res) {
        // The wait is far longer than the 200 ms given to run(), so the client gives up before
        // "late" is sent.
        gate.wait(std::chrono::seconds(10));
        res.set_content("late", "text/plain");
    });
    server.start();
    point(server);
    EXPECT_EQ(run(200), kVersionNoConnection);
    EXPECT_EQ(requests, VersionCheck::kAttempts);
    // Releases handlers still waiting, which could otherwise stay blocked for the rest of their
    // ten seconds.
    gate.open();
}

}  // namespace
}  // namespace tv
