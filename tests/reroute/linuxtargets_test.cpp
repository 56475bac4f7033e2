// Tests of the command-line targets (uGet, KGet, wget) through a host that
// writes down what it is asked to start: the exact program and argument
// vector, the standard input, the escaping of addresses, the probes, and
// rows that are no full address.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "reroute/adapter.h"
#include "reroute/reroute.h"
#include "support/reroute_fakes.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using Args = std::vector<std::string>;

// Declaration order matters here. Members are built from top to bottom, and r is built with host,
// settings, env and the result of platform(), which holds pointers into this Rig. So r has to stay
// last, after rpc and programs.
struct Rig {
    test::ScriptedHost host;
    Settings settings;
    test::TestEnv env;
    test::RecordingRpc rpc;
    std::set<std::string> programs = {"uget-gtk", "kget", "wget", "gdbus"};
    ReRoute r{host, settings, env, platform()};

    Rig() {
        UrlSchemesInit();
        test::pretendPrograms(host);
        env.rows = {"http://h/a.zip", "b.zip", "/c.zip"};
        env.baseText = "http://base.dom/dir/";
        env.page = "http://page.dom/p/index.html";
        env.folder = "/home/u/Downloads/tarvik/";
    }
    ReRoutePlatform platform() {
        ReRoutePlatform p;
        p.rpc = &rpc;
        // The lambda keeps the Rig's address and reads programs at each lookup, so a test may
        // change the set after r was built. An empty string stands for a program that was not
        // found.
        p.findProgram = [this](const std::string& name) {
            return programs.count(name) ? "/usr/bin/" + name : std::string();
        };
        return p;
    }
    // KGet owns its name on the bus when `running`.
    void kgetRunning(bool running) {
        // Only the last argument is compared, so this answers the question for the bus name and
        // nothing else. Exit status 0 means the name is owned; another program, another name or
        // running == false gives 1.
        host.runAnswer = [running](const test::ScriptedHost::Start& s) {
            return s.program == "gdbus" && s.args.back() == "org.kde.kget" && running ? 0 : 1;
        };
    }
};

// What the three rows of the Rig become. A full address stays as it is, and the others are
// appended to baseText as plain text. "/c.zip" is not resolved against the server root, hence the
// double slash in "dir//c.zip".
const Args kAddresses = {"http://h/a.zip", "http://base.dom/dir/b.zip",
                         "http://base.dom/dir//c.zip"};

// The referer file a wget start names (after checking that only this user
// may read it): its text; the argument is replaced by "--config=FILE".
std::string wgetConfig(Args& args) {
    for (std::string& a : args) {
        if (!a.starts_with("--config=")) continue;
        const std::string path = a.substr(9);
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
        a = "--config=FILE";
        std::string text = test::readBytes(path);
        ::unlink(path.c_str());
        return text;
    }
    return {};
}

// The first list is taken by value, so the caller's list is not changed by the append.
Args concat(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LinuxTargets, EachStartsItsProgramWithTheExactArguments) {
    struct Case {
        const char* id;
        bool kgetOnBus;
        const char* program;
        Args args;
        std::string stdinText;
    };
    const Case cases[] = {
        {"uget", false, "uget-gtk",
         concat({"--quiet", "--http-referer=http://page.dom/p/index.html",
                 "--folder=/home/u/Downloads/tarvik/"},
                kAddresses),
         ""},
        {"wget",
         false,
         "wget",
         {"-i", "-", "--config=FILE", "-P", "/home/u/Downloads/tarvik/"},
         "http://h/a.zip\nhttp://base.dom/dir/b.zip\nhttp://base.dom/dir//c.zip\n"},
        {"kget",
         true,
         "gdbus",
         {"call", "--session", "--dest", "org.kde.kget", "--object-path", "/KGet", "--method",
          "org.kde.kget.main.importLinks",
          "['http://h/a.zip', 'http://base.dom/dir/b.zip', 'http://base.dom/dir//c.zip']"},
         ""},
        {"kget", false, "kget", kAddresses, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.program);
        Rig g;
        g.kgetRunning(c.kgetOnBus);
        ReRouteListResult res = g.r.ReRouteList(c.id);
        EXPECT_EQ(res.last, 2);
        EXPECT_EQ(res.calls, 1u);
        EXPECT_TRUE(res.everyRowTaken);
        ASSERT_EQ(g.host.started.size(), 1u);
        EXPECT_EQ(g.host.started[0].program, c.program);
        Args args = g.host.started[0].args;
        EXPECT_EQ(wgetConfig(args), c.program == std::string("wget")
                                        ? "referer = http://page.dom/p/index.html\n"
                                        : "");
        EXPECT_EQ(args, c.args);
        EXPECT_EQ(g.host.started[0].stdinText, c.stdinText);
        EXPECT_TRUE(g.env.log.empty());
        EXPECT_TRUE(g.host.messages.empty());
    }
}

TEST(LinuxTargets, AddressesAreEscapedToOneCleanWord) {
    Rig g;
    g.env.rows = {"http://h/a b.zip", std::string("http://h/\xC3\xA9\r\n-x"), "http://h/it's\\"};
    g.env.page = "http://p/\r\nX-Injected: 1";
    g.kgetRunning(true);
    g.r.ReRouteList("wget");
    EXPECT_EQ(g.host.started.at(0).stdinText,
              "http://h/a%20b.zip\nhttp://h/%C3%A9%0D%0A-x\nhttp://h/it's\\\n");
    Args wgetArgs = g.host.started.at(0).args;
    EXPECT_EQ(wgetConfig(wgetArgs), "referer = http://p/%0D%0AX-Injected:%201\n");
    g.r.ReRouteList("kget");
    EXPECT_EQ(g.host.started.at(1).args.back(),
              "['http://h/a%20b.zip', 'http://h/%C3%A9%0D%0A-x', 'http://h/it\\'s\\\\']");
}

// The page's user information and fragment never go on, a local page gives
// no referer, and wget is told the referer only in its private file: the
// argument vector is what every local user can read.
TEST(LinuxTargets, TheRefererCarriesNoSecretsAndStaysOffWgetsCommandLine) {
    struct Case {
        const char* page;
        const char* referer;  // "" for none
    } cases[] = {
        {"http://alice:pw@page.dom/p.html?session=T#top", "http://page.dom/p.html?session=T"},
        {"file:///home/u/page.html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Rig g;
        g.env.page = c.page;
        g.r.ReRouteList("uget");
        g.r.ReRouteList("wget");
        ASSERT_EQ(g.host.started.size(), 2u);
        Args uget = g.host.started[0].args;
        const bool ugetHasReferer =
            std::find(uget.begin(), uget.end(), std::string("--http-referer=") + c.referer) !=
            uget.end();
        EXPECT_EQ(ugetHasReferer, *c.referer != 0);
        Args wget = g.host.started[1].args;
        for (const Args* args : {&uget, &wget})
            for (const std::string& a : *args) {
                EXPECT_EQ(a.find("alice"), std::string::npos) << a;
                EXPECT_EQ(a.find("file:"), std::string::npos) << a;
            }
        for (const std::string& a : wget) EXPECT_EQ(a.find("page.dom"), std::string::npos) << a;
        EXPECT_EQ(wgetConfig(wget), *c.referer ? "referer = " + std::string(c.referer) + "\n" : "");
    }
}

// A list a remote page filled hands none of its local files on; the user's
// own list does.
TEST(LinuxTargets, ARemoteListHandsNoLocalFileOn) {
    const std::string refused =
        "Error: a local file is not opened for links from a remote page - Url: ";
    for (const char* id : {"uget", "wget", "kget"}) {
        SCOPED_TRACE(id);
        Rig g;
        g.kgetRunning(true);
        g.env.rows = {"file:///home/u/.ssh/id_rsa", "http://h/a.zip",
                      "file://localhost/etc/hostname"};
        g.env.origin = ListOrigin::Remote;
        ReRouteListResult res = g.r.ReRouteList(id);
        EXPECT_FALSE(res.everyRowTaken);
        ASSERT_EQ(g.host.started.size(), 1u);
        std::string handed = g.host.started[0].stdinText;
        for (const std::string& a : g.host.started[0].args) handed += a + "\n";
        EXPECT_NE(handed.find("http://h/a.zip"), std::string::npos) << handed;
        EXPECT_EQ(handed.find("file:"), std::string::npos) << handed;
        EXPECT_EQ(g.env.log, (std::vector<std::string>{refused + "file://localhost/etc/hostname",
                                                       refused + "file:///home/u/.ssh/id_rsa"}));

        Rig own;
        own.kgetRunning(true);
        own.env.rows = {"file:///home/u/a.txt"};
        EXPECT_TRUE(own.r.ReRouteList(id).everyRowTaken);
        EXPECT_TRUE(own.env.log.empty());
    }
}

TEST(LinuxTargets, ARowThatIsNoFullAddressIsLoggedAndNotHandedOver) {
    Rig g;
    g.env.rows = {"x.zip", "http://h/y.zip"};
    // With neither a base nor a page there is nothing to complete "x.zip" with.
    g.env.baseText = "";
    g.env.page = "";
    ReRouteListResult res = g.r.ReRouteList("uget");
    // The good address is still started below, yet the result is 0 because one row was left out.
    EXPECT_EQ(res.last, 0);
    EXPECT_FALSE(res.everyRowTaken);
    EXPECT_EQ(
        g.env.log,
        (std::vector<std::string>{"Error: not a full address, not handed to uGet - Url: x.zip"}));
    ASSERT_EQ(g.host.started.size(), 1u);
    EXPECT_EQ(g.host.started[0].args.back(), "http://h/y.zip");
    EXPECT_EQ(g.host.started[0].args.size(), 3u);  // no referer, the folder, one address
}

TEST(LinuxTargets, LongListsGoInSeveralStartsOfBoundedSize) {
    Rig g;
    g.env.rows.clear();
    for (int i = 0; i < 2500; ++i) g.env.rows.push_back("http://h/" + std::to_string(i));
    g.kgetRunning(true);
    g.r.ReRouteList("uget");
    g.r.ReRouteList("kget");
    ASSERT_EQ(g.host.started.size(), 6u);
    // Three options come before the addresses, and a start carries at most 1000 of them: 2500 rows
    // give 1003, 1003 and 503 arguments.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.host.started[i].args.size(), 3u + (i < 2 ? 1000 : 500));
    std::size_t total = 0;
    for (int i = 3; i < 6; ++i) {
        // KGet's list is one single argument, and Linux refuses an argument string of 128 KiB or
        // more, so the text is bounded by size too.
        EXPECT_LT(g.host.started[i].args.back().size(), 128u * 1024);
        // These addresses hold no comma, so a text with n addresses has n - 1 of them. The sum
        // shows that no row was lost or doubled between the starts.
        total += std::count(g.host.started[i].args.back().begin(),
                            g.host.started[i].args.back().end(), ',') +
                 1;
    }
    EXPECT_EQ(total, 2500u);
    // The size limit decides here. Two entries have 8 letters together and still do not share a
    // run of size 8, so each gets its own.
    EXPECT_EQ(SplitIntoRuns({"aaaa", "bbbb", "cccc"}, 10, 8),
              (std::vector<std::vector<std::string>>{{"aaaa"}, {"bbbb"}, {"cccc"}}));
    // Here the count limit of 2 decides, and the rest forms a shorter last run.
    EXPECT_EQ(SplitIntoRuns({"aaaa", "bbbb", "cccc"}, 2, 100),
              (std::vector<std::vector<std::string>>{{"aaaa", "bbbb"}, {"cccc"}}));
}

TEST(LinuxTargets, ProbesLookForTheProgramAndKGetAlsoForItsBusName) {
    struct Case {
        const char* id;
        std::set<std::string> programs;
        bool kgetOnBus;
        int probe;
    };
    // KGet counts as present in two ways: its own program is found, or gdbus is found and the bus
    // name is owned.
    const Case cases[] = {
        {"uget", {"uget-gtk"}, false, 1}, {"uget", {"wget"}, false, 0},
        {"wget", {"wget"}, false, 1},     {"wget", {}, false, 0},
        {"kget", {"gdbus"}, true, 1},     {"kget", {"kget"}, false, 1},
        {"kget", {"gdbus"}, false, 0},    {"kget", {}, true, 0},  // no gdbus to ask the bus
    };
    for (const Case& c : cases) {
        Rig g;
        g.programs = c.programs;
        g.kgetRunning(c.kgetOnBus);
        EXPECT_EQ(g.r.probe(c.id), c.probe) << c.id;
        // The detail text is filled exactly when the probe does not answer 1.
        EXPECT_EQ(g.r.probeDetail().empty(), c.probe == 1) << c.id;
        EXPECT_TRUE(g.host.started.empty());
        EXPECT_TRUE(g.host.messages.empty());
    }
}

TEST(LinuxTargets, AMissingProgramAtAHandOverSaysSo) {
    const std::pair<const char*, const char*> cases[] = {
        {"uget", "uGet not installed / found, can't add"},
        {"kget", "KGet not installed / found, can't add"},
        {"wget", "GNU Wget not installed / found, can't add"},
    };
    for (const auto& [id, text] : cases) {
        Rig g;
        // Takes effect although r exists already, since the lookup reads the set at each call.
        g.programs.clear();
        EXPECT_EQ(g.r.ReRouteList(id).last, 0) << id;
        // Three rows but one message: the hand-over ends with the first dispatch that fails.
        EXPECT_EQ(g.host.texts(), (std::vector<std::string>{text})) << id;
        EXPECT_TRUE(g.host.started.empty());
    }
}

TEST(LinuxTargets, AProgramThatDoesNotStartIsLogged) {
    for (const char* id : {"uget", "wget"}) {
        test::ScriptedHost host;
        test::pretendPrograms(host);
        // A start answer of 0 plays a program that was found but could not be started, unlike the
        // test above, where the lookup itself fails.
        host.startAnswer = [](const test::ScriptedHost::Start&) { return 0; };
        Settings settings;
        test::TestEnv env;
        env.rows = {"http://h/a"};
        ReRoutePlatform p;
        p.findProgram = [](const std::string& name) { return "/usr/bin/" + name; };
        ReRoute r(host, settings, env, p);
        EXPECT_EQ(r.ReRouteList(id).last, 0) << id;
        // One log line in all, checked before env.log[0] is read.
        ASSERT_EQ(env.log.size(), 1u) << id;
        EXPECT_NE(env.log[0].find("could not be started"), std::string::npos) << id;
    }
}

}  // namespace
}  // namespace tv
