// Tests of the target table, the lookup, the short names, the dispatch and
// its order, the probes, the creation of automation objects with their error
// report, the hand-over of the list with its stop and auto-close rules, the
// default target and the menu as data.
#include "reroute/reroute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "support/reroute_fakes.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using test::Calls;

// A Re-Route over recording fakes; nothing is installed until a test says so.
struct Rig {
    // The fakes and settings must be declared before r: members are built in this order, and r
    // receives references to them and, through platform(), their addresses.
    test::ScriptedHost host;
    Settings settings;
    test::TestEnv env;
    test::RecordingAutomation automation;
    test::RecordingRegistry registry;
    test::RecordingWindows windows;
    test::RecordingRpc rpc;
    std::set<std::string> programs;  // executables "on PATH"
    ReRoute r{host, settings, env, platform()};

    Rig() {
        UrlSchemesInit();
        test::pretendPrograms(host);
    }
    // Hands out pointers to the Rig's own members, so what a test changes in a fake later is seen
    // by r without building it again. Copying a Rig would leave the copy's r tied to the first
    // one's fakes.
    ReRoutePlatform platform() {
        ReRoutePlatform p;
        p.automation = &automation;
        p.registry = &registry;
        p.windows = &windows;
        p.rpc = &rpc;
        // Looks into programs at each call; an empty result means that the program is not on PATH.
        p.findProgram = [this](const std::string& name) {
            return programs.count(name) ? "/usr/bin/" + name : std::string();
        };
        return p;
    }
    // Every Windows target and every Linux program installed, aria2 answering.
    void installEverything() {
        // Names under which the fake lets an automation object be created. "fdnl" and "leechget"
        // are covered too (FDIEHlp.FDCatcher and LeechGetIE.AddURL), though neither has a row in
        // the target table.
        for (const char* id :
             {"WG.WGUrlListReceiver", "dlexpertapi", "Mdpph.API.1", "WinIE.WinIEObj.1",
              "dapie.catcher", "DnloadMage.Staff", "JetCar.Netscape", "MassDown.AddUrl.1",
              "NTIEHelper.NTIEAddUrl", "FDIEHlp.FDCatcher", "LeechGetIE.AddURL"})
            automation.installed.insert(id);
        // Three keys serve four targets, because wackget11 and wackget122 look at the same one.
        // Download Mage needs both its key here and its object above.
        for (const char* key : {"Software\\VicMan Software\\Free Download Manager",
                                "Software\\Millweed\\WackGet", "Software\\LCT\\DnloadMage"})
            registry.keys[{RegRoot::CurrentUser, key}] = std::string();
        programs = {"uget-gtk", "kget", "wget", "gdbus"};
        // Any request gets the same well-formed JSON-RPC reply with an empty result, which is
        // enough for the probe of aria2 to answer 1.
        rpc.answer = [](const std::string&) {
            return RpcReply{true, 200, R"({"id":"tarvik","jsonrpc":"2.0","result":{}})", {}};
        };
    }
};

TEST(ReRouteTable, TheWindowsRowsExactlyThenTheLinuxTargets) {
    struct Row {
        const char* displayName;
        const char* id;
    };
    const Row expected[] = {
        {"none", "none"},
        {"Free Download Manager [freeware]", "fdm"},
        {"DLExpert [freeware]", "dlexpert"},
        {"Download Express [freeware]", "downloadexpress"},
        {"WinGet [freeware]", "winget"},
        {"WackGet v1.1 (www.millweed.example) [open source]", "wackget11"},
        {"WackGet v1.2.2 (www.millweed.example) [open source]", "wackget122"},
        {"Download Accelerator Plus -DAP [adware or payware]", "dap"},
        {"Download Mage [shareware 30 days]", "downloadmage"},
        {"Flashget (former JetCar)  [shareware 30 days, no adware since v1.2]", "flashget"},
        {"Mass Downloader [shareware 30 days]", "massdownloader"},
        {"Net Transport [freeware]", "nettransport"},
        {"Net Vampire [shareware]", "netvampire"},
        {"aria2 (JSON-RPC) [open source]", "aria2"},
        {"uGet [open source]", "uget"},
        {"KGet [open source]", "kget"},
        {"GNU Wget [free software]", "wget"},
    };
    auto rows = ReRouteTargets();
    ASSERT_EQ(rows.size(), std::size(expected));
    EXPECT_EQ(ReRouteTargetCount(), 16);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(rows[i].displayName, expected[i].displayName);
        EXPECT_STREQ(rows[i].id, expected[i].id);
        EXPECT_EQ(std::string(rows[i].website).empty(), i == 0);
    }
    EXPECT_STREQ(ReRouteTargetAt(0).id, "fdm");
    EXPECT_STREQ(ReRouteTargetAt(12).id, "aria2");
}

TEST(ReRouteTable, FindGivesTheTargetIndexOrMinusOne) {
    // The match is exact, so a capital letter or a trailing space already gives -1. "none" has a
    // row but is no target, while "fdnl" and "leechget" can be dispatched but have no row. The
    // last valid index is 15, one below the count.
    const std::pair<const char*, int> cases[] = {
        {"fdm", 0},   {"dlexpert", 1},  {"netvampire", 11}, {"aria2", 12},
        {"wget", 15}, {"none", -1},     {"FDM", -1},        {"fdm ", -1},
        {"fdnl", -1}, {"leechget", -1}, {"", -1},           {"no-such-target", -1},
    };
    for (const auto& [id, index] : cases) EXPECT_EQ(ReRouteFind(id), index) << id;
}

TEST(ReRouteTable, ShortNamesAreCutBeforeTheBracketAndTrimmed) {
    // The cut is at the square bracket, so round brackets stay in the name. Trimming comes after
    // the cut and works at both ends: Flashget has two spaces before its bracket, and both go. A
    // name that begins with the bracket becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Free Download Manager [freeware]", "Free Download Manager"},
        {"Flashget (former JetCar)  [shareware 30 days, no adware since v1.2]",
         "Flashget (former JetCar)"},
        {"WackGet v1.1 (www.millweed.example) [open source]",
         "WackGet v1.1 (www.millweed.example)"},
        {"aria2 (JSON-RPC) [open source]", "aria2 (JSON-RPC)"},
        {"none", "none"},
        {"  plain  ", "plain"},
        {"[x]", ""},
    };
    for (const auto& [name, shortName] : cases) EXPECT_EQ(ReRouteShortName(name), shortName);
}

TEST(ReRouteDispatch, TestsTheIdentifiersInItsOrder) {
    // This list is not the table in another order. It has 17 identifiers: the 16 targets without
    // "netvampire", which has no adapter, plus "fdnl" and "leechget", which have no row.
    EXPECT_EQ(ReRouteDispatchOrder(),
              (std::vector<std::string>{"nettransport", "fdm", "fdnl", "dap", "wackget11",
                                        "wackget122", "winget", "massdownloader", "flashget",
                                        "downloadexpress", "dlexpert", "downloadmage", "leechget",
                                        "aria2", "uget", "kget", "wget"}));
}

// Each identifier reaches its own adapter: the first thing it does names it.
TEST(ReRouteDispatch, EachIdentifierReachesItsAdapterAndOthersGiveMinusOne) {
    struct Case {
        const char* id;
        int result;
        const char* firstCall;  // automation or registry; "" for none
    };
    // Nothing is installed in these cases, so an adapter fails at its first step and gives 0, and
    // that step tells which adapter it was. -1 means that no adapter was reached at all;
    // "netvampire" gets it in spite of its row.
    const Case cases[] = {
        {"nettransport", 0, "create NTIEHelper.NTIEAddUrl"},
        {"fdm", 0, "open HKCU\\Software\\VicMan Software\\Free Download Manager all-access"},
        {"fdnl", 0, "create FDIEHlp.FDCatcher"},
        {"dap", 0, "create dapie.catcher"},
        {"wackget11", 0, "open HKCU\\Software\\Millweed\\WackGet all-access"},
        {"wackget122", 0, "open HKCU\\Software\\Millweed\\WackGet all-access"},
        {"winget", 0, "create WinIE.WinIEObj.1"},
        {"massdownloader", 0, "create MassDown.AddUrl.1"},
        {"flashget", 0, "create JetCar.Netscape"},
        {"downloadexpress", 0, "create Mdpph.API.1"},
        {"dlexpert", 0, "create dlexpertapi"},
        {"downloadmage", 0, "open HKCU\\Software\\LCT\\DnloadMage all-access"},
        {"leechget", 0, "create LeechGetIE.AddURL"},
        {"netvampire", -1, ""},
        {"none", -1, ""},
        {"Fdm", -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Rig rig;
        rig.env.rows = {"http://h/a"};
        EXPECT_EQ(rig.r.ReRouteDispatch(c.id, "http://h/a", "http://p/"), c.result);
        // The two logs are joined, not sorted by time: registry calls come first. at(0) is thus
        // the first registry call if there was one, otherwise the first automation call.
        Calls all = rig.registry.calls;
        all.insert(all.end(), rig.automation.calls.begin(), rig.automation.calls.end());
        // Tests the first character, which is the terminating zero for "".
        if (*c.firstCall)
            EXPECT_EQ(all.at(0), c.firstCall);
        else
            EXPECT_TRUE(all.empty());
    }
}

TEST(ReRouteProbe, NothingIsInstalledOnThisSystemAndNoMessageIsShown) {
    // The system's own platform for the Windows targets; no Linux program on
    // PATH and no aria2 answering.
    test::ScriptedHost host;
    Settings settings;
    settings.ReRoute_Aria2Rpc = "http://127.0.0.1:1/jsonrpc";
    test::TestEnv env;
    test::RecordingRpc rpc;
    ReRoutePlatform p;
    p.rpc = &rpc;
    p.findProgram = [](const std::string&) { return std::string(); };
    ReRoute r(host, settings, env, p);
    // Goes through every target of the table. The identifiers are C strings, so one side of the
    // comparison below is made a std::string; comparing two pointers would compare addresses, not
    // text.
    for (int i = 0; i < ReRouteTargetCount(); ++i) {
        SCOPED_TRACE(ReRouteTargetAt(i).id);
        EXPECT_EQ(r.probe(ReRouteTargetAt(i).id),
                  ReRouteTargetAt(i).id == std::string("netvampire") ? -1 : 0);
    }
    // These two have no row, so the loop above does not reach them.
    EXPECT_EQ(r.probe("fdnl"), 0);
    EXPECT_EQ(r.probe("leechget"), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(env.log.empty());
}

TEST(ReRouteProbe, InstalledTargetsAnswerOneWithoutAnyMethodCall) {
    Rig rig;
    rig.installEverything();
    // The dispatch order is used instead of the table because it includes "fdnl" and "leechget"
    // and leaves out "netvampire", which could not answer 1.
    for (const std::string& id : ReRouteDispatchOrder()) {
        SCOPED_TRACE(id);
        // Emptied for each identifier, so that a failure is shown under the one that caused it.
        rig.automation.calls.clear();
        EXPECT_EQ(rig.r.probe(id), 1);
        for (const std::string& call : rig.automation.calls) {
            // rfind with position 0 can only match at the start, which makes it a prefix test.
            // Creating and releasing an object is allowed in a probe; calling a method or setting
            // a property is not, since that could already hand something over.
            EXPECT_EQ(call.rfind("call ", 0), std::string::npos) << call;
            EXPECT_EQ(call.rfind("set ", 0), std::string::npos) << call;
        }
    }
    EXPECT_TRUE(rig.host.messages.empty());
    EXPECT_TRUE(rig.host.started.empty());
}

TEST(ReRouteProbe, RegistryTargetsAnswerAfterTheKeyTestAlone) {
    Rig rig;
    rig.installEverything();
    rig.automation.installed.clear();  // the objects would fail; the probe never creates them
    for (const char* id : {"fdm", "downloadmage", "wackget11", "wackget122"}) {
        SCOPED_TRACE(id);
        // Emptied so that the last entry read below comes from this probe and not from the one
        // before.
        rig.registry.calls.clear();
        EXPECT_EQ(rig.r.probe(id), 1);
        // The key opened for the test has to be closed again, also when the answer is yes.
        EXPECT_EQ(rig.registry.calls.back(), "close");
    }
    EXPECT_TRUE(rig.automation.calls.empty());
    EXPECT_TRUE(rig.windows.calls.empty());
}

TEST(ReRouteCreateObject, NotInstalledShowsItsMessageOnlyWithAnAddress) {
    Rig rig;
    // The empty address marks a probe, which has to stay silent: the caller gets only the null
    // pointer.
    EXPECT_EQ(rig.r.ReRouteCreateObject("X.Y", "", "Some Program"), nullptr);
    EXPECT_TRUE(rig.host.messages.empty());
    EXPECT_EQ(rig.r.ReRouteCreateObject("X.Y", "http://h/a", "Some Program"), nullptr);
    // Counts over both calls, so it also proves that the first one added nothing.
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].text, "Some Program not installed / found, can't add");
    EXPECT_EQ(rig.host.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(rig.host.messages[0].title, "tarvik - the handy tool");
    EXPECT_TRUE(rig.env.log.empty());
}

TEST(ReRouteCreateObject, AnyOtherErrorWritesTheLogBlockAndAsksToNotify) {
    Rig rig;
    // Stands for a failure other than "not installed". Its number and text come back in the log as
    // "number:text", and the user sees a different message box.
    rig.automation.otherError = AutoError{-2147221005, "Invalid class string"};
    EXPECT_EQ(rig.r.ReRouteCreateObject("X.Y", "http://h/a", "Some Program"), nullptr);
    // The log shows the newest line first; read top to bottom the block is:
    EXPECT_EQ(rig.env.log, (std::vector<std::string>{
                               "Error: An unexpected one. please send the developer ( "
                               "support@tarvik.example ) the following lines:",
                               "<snip>",
                               "unexpected error in ReRoute for Some Program.",
                               "-2147221005:Invalid class string",
                               "</snip>",
                           }));
    // One show for each of the five lines of the block. As the newest line stands on top, the
    // closing "</snip>" is the first one written.
    EXPECT_EQ(rig.env.shows, 5);
    EXPECT_EQ(rig.host.texts(), (std::vector<std::string>{"Unexpected Error. Please notify the "
                                                          "Developer. See Log for more details."}));
}

TEST(ReRouteCreateObject, AFailingMethodStopsTheCallsAndIsReportedTheSameWay) {
    Rig rig;
    rig.installEverything();
    // Creating the object and the opening AddUrl call succeed; only the call that carries an
    // address fails.
    rig.automation.failing = {"AddUrlWithReferer"};
    rig.env.rows = {"a", "b"};
    ReRouteListResult res = rig.r.ReRouteList("massdownloader");
    EXPECT_EQ(res.last, 0);
    // Row "b" does not appear, because nothing more is called after the error. The object is
    // released all the same, so a failing method leaves none behind.
    EXPECT_EQ(rig.automation.calls,
              (Calls{"create MassDown.AddUrl.1", "call AddUrl(\"Begin.\", \"Begin.\")",
                     "call AddUrlWithReferer(\"a\", \"a\", \"\")", "release MassDown.AddUrl.1"}));
    // Counted from the top of the block: entry 2 names the program, entry 3 holds the error's
    // number and text.
    EXPECT_EQ(rig.env.log.at(2), "unexpected error in ReRoute for Mass Downloader.");
    EXPECT_EQ(rig.env.log.at(3), "5:Invalid procedure call");
}

TEST(ReRouteList, PerAddressTargetsGetEveryFullAddressWithThePageAsReferer) {
    Rig rig;
    rig.installEverything();
    rig.env.rows = {"http://h/a.zip", "b.zip", "/c.zip"};
    rig.env.baseText = "sub/";  // not a full address: the page's folder stands in
    rig.env.page = "http://page.dom/p/index.html?q";
    ReRouteListResult res = rig.r.ReRouteList("dap");
    // A result of 1 means that this address was taken and the next may follow, so three rows make
    // three dispatches, each with an object of its own that is created and released.
    EXPECT_EQ(res.last, 1);
    EXPECT_EQ(res.calls, 3u);
    EXPECT_TRUE(res.everyRowTaken);
    const char* ref = "\"http://page.dom/p/index.html?q\"";
    // "/c.zip" is joined to the folder as plain text, which gives the double slash in "p//c.zip".
    EXPECT_EQ(rig.automation.calls,
              (Calls{"create dapie.catcher",
                     std::string("call MenuURL(\"http://h/a.zip\", ") + ref + ", \"\")",
                     "release dapie.catcher", "create dapie.catcher",
                     std::string("call MenuURL(\"http://page.dom/p/b.zip\", ") + ref + ", \"\")",
                     "release dapie.catcher", "create dapie.catcher",
                     std::string("call MenuURL(\"http://page.dom/p//c.zip\", ") + ref + ", \"\")",
                     "release dapie.catcher"}));
    // The busy state was entered and never nested, and it is left again at the end. A depth other
    // than 0 here would mean an unbalanced pair.
    EXPECT_EQ(rig.host.maxBusyDepth, 1);
    EXPECT_EQ(rig.host.busyDepth, 0);
}

TEST(ReRouteList, StopsAfterTheFirstResultThatIsNotOne) {
    struct Case {
        const char* name;
        const char* id;
        bool installed;
        int last;
        std::size_t calls;
        bool everyRowTaken;
        const char* line;  // what the owner is told at the end
    };
    const Case cases[] = {
        {"per address, all taken", "downloadexpress", true, 1, 3, true,
         "Re-Routed 3 links to Download Express"},
        {"per address, the first fails", "downloadexpress", false, 0, 1, false,
         "Re-Route to Download Express failed: Download Express not installed / found, can't "
         "add"},
        {"a list target takes all at the first call", "flashget", true, 2, 1, true,
         "Re-Routed 3 links to Flashget (former JetCar)"},
        {"a list target that is missing", "flashget", false, 0, 1, false,
         "Re-Route to Flashget (former JetCar) failed: FlashGet not installed / found, can't add"},
        {"no adapter", "no-such-target", true, -1, 1, false,
         "Re-Route to no-such-target failed: no such target"},
        {"listed without adapter", "netvampire", true, -1, 1, false,
         "Re-Route to Net Vampire failed: no such target"},
        {"a missing program", "wget", false, 0, 1, false,
         "Re-Route to GNU Wget failed: GNU Wget not installed / found, can't add"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.installed) rig.installEverything();
        rig.env.rows = {"http://h/1", "http://h/2", "http://h/3"};
        ReRouteListResult res = rig.r.ReRouteList(c.id);
        EXPECT_EQ(res.last, c.last);
        EXPECT_EQ(res.calls, c.calls);
        EXPECT_EQ(res.everyRowTaken, c.everyRowTaken);
        EXPECT_EQ(res.line, c.line);
        using Ended = std::vector<std::pair<std::string, bool>>;
        EXPECT_EQ(rig.env.ended, (Ended{{c.line, c.everyRowTaken}}));
    }
}

// The line tells the count and the target, or the first error without the
// log's prefix and address, with the rows a per-address target took first.
TEST(ReRouteList, TheOutcomeLineNamesTheCountOrWhatFailed) {
    struct Case {
        const char* id;
        ReRouteListResult res;
        std::size_t rows;
        const char* problem;
        const char* line;
    };
    auto ended = [](int last, std::size_t calls, bool all, std::size_t taken) {
        ReRouteListResult r;
        r.last = last;
        r.calls = calls;
        r.everyRowTaken = all;
        r.taken = taken;
        return r;
    };
    const Case cases[] = {
        {"aria2", ended(2, 1, true, 1), 1, "", "Re-Routed 1 link to aria2 (JSON-RPC)"},
        {"fdnl", ended(2, 1, true, 5), 5, "", "Re-Routed 5 links to fdnl"},
        {"dap", ended(0, 3, false, 2), 4,
         "Download Accelerator Plus not installed / found, can't add",
         "Re-Route to Download Accelerator Plus -DAP failed: Download Accelerator Plus not "
         "installed / found, can't add (2 of 4 links taken)"},
        {"aria2", ended(0, 1, false, 0), 2,
         "Error: aria2 did not take the address: Invalid URI - Url: http://h/x",
         "Re-Route to aria2 (JSON-RPC) failed: aria2 did not take the address: Invalid URI"},
        {"fdm", ended(0, 1, false, 0), 2, "",
         "Re-Route to Free Download Manager failed: Free Download Manager did not take the list"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReRouteOutcomeLine(c.id, c.res, c.rows, c.problem), c.line) << c.line;
}

// Ctrl+F is never silent: no default, or an empty list, says so.
TEST(ReRouteList, NoDefaultAndAnEmptyListAreSaid) {
    Rig rig;
    rig.installEverything();
    rig.env.rows = {"http://h/1"};
    EXPECT_EQ(rig.r.Task_ReRoute_Default().line, kReRouteNoDefault);
    rig.env.rows.clear();
    rig.settings.ReRouteDefaultId = "dap";
    EXPECT_EQ(rig.r.Task_ReRoute_Default().line, "Nothing to Re-Route: the list is empty");
    using Ended = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(rig.env.ended, (Ended{{kReRouteNoDefault, false},
                                    {"Nothing to Re-Route: the list is empty", false}}));
    EXPECT_TRUE(rig.automation.calls.empty());
}

TEST(ReRouteList, AutoCloseOnlyAfterASuccessfulReRoute) {
    struct Case {
        const char* name;
        bool autoClose;
        const char* id;
        bool installed;
        std::vector<std::string> rows;
        int closes;
    };
    // Both kinds of success close the window once, no matter how many rows there were. An empty
    // list does not count as success: with no dispatch there is no result that could allow the
    // close.
    const Case cases[] = {
        {"every address taken", true, "downloadexpress", true, {"http://h/1", "http://h/2"}, 1},
        {"whole list taken", true, "dlexpert", true, {"http://h/1", "http://h/2"}, 1},
        {"first address fails", true, "downloadexpress", false, {"http://h/1"}, 0},
        {"no adapter", true, "no-such-target", true, {"http://h/1"}, 0},
        {"empty list: nothing dispatched", true, "downloadexpress", true, {}, 0},
        {"auto close off", false, "dlexpert", true, {"http://h/1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.installed) rig.installEverything();
        rig.settings.ReRouteAutoClose = c.autoClose;
        rig.env.rows = c.rows;
        rig.r.ReRouteList(c.id);
        EXPECT_EQ(rig.env.closes, c.closes);
        // Makes sure that the target was not even created for an empty list, not only that the
        // window stayed open.
        if (c.rows.empty()) EXPECT_TRUE(rig.automation.calls.empty());
    }
}

TEST(ReRouteList, AReRouteChosenWhileOneRunsDoesNothing) {
    Rig rig;
    rig.installEverything();
    rig.env.rows = {"http://h/1", "http://h/2"};
    // -2 is no result that the tests here expect from a hand-over, so it marks that the inner call
    // has not run yet.
    int nested = -2;
    rig.host.onYield = [&] {
        // The guard lets the inner call happen once, even if the host yields again during the
        // second row.
        if (nested == -2) nested = rig.r.ReRouteList("winget").last;
    };
    // The outer run is not disturbed: it still dispatches both of its rows.
    EXPECT_EQ(rig.r.ReRouteList("winget").calls, 2u);
    EXPECT_EQ(nested, -1);  // nothing dispatched from inside
}

TEST(ReRouteDefault, RunsTheDefaultIdentifierUnprobedUnlessNoneOrEmpty) {
    struct Case {
        const char* id;
        const char* firstCall;  // "" for nothing dispatched
        std::size_t calls;
    };
    // The installed targets in this table take one address per call, so two rows give 2 calls.
    // "typo" is dispatched once, and its -1 ends the list before the second row. For an empty
    // identifier or "none" there is no dispatch at all.
    const Case cases[] = {
        {"", "", 0},
        {"none", "", 0},
        {"fdnl", "create FDIEHlp.FDCatcher", 2},  // no row, yet reachable here
        {"leechget", "create LeechGetIE.AddURL", 2},
        {"dap", "create dapie.catcher", 2},
        {"typo", "", 1},  // dispatched, -1, nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Rig rig;
        rig.installEverything();
        // Switched on so that env.closes tells whether the default run succeeded.
        rig.settings.ReRouteAutoClose = true;
        rig.settings.ReRouteDefaultId = c.id;
        rig.env.rows = {"http://h/1", "http://h/2"};
        ReRouteListResult res = rig.r.Task_ReRoute_Default();
        EXPECT_EQ(res.calls, c.calls);
        // The conditional yields a std::string, so the text is compared and not the pointer. It
        // also keeps calls[0] from being read when nothing was recorded.
        EXPECT_EQ(rig.automation.calls.empty() ? "" : rig.automation.calls[0], c.firstCall);
        // Exactly the cases that reach an adapter close the window, once.
        EXPECT_EQ(rig.env.closes, *c.firstCall ? 1 : 0);
    }
}

TEST(ReRouteMenu, DefaultCaptionNamesTheDefaultOrNone) {
    // The caption is the short name from the table plus " (Default)", so an identifier without a
    // row shows "none". That includes "fdnl", although it runs when it is the default: the caption
    // does not tell whether anything will be dispatched.
    const std::pair<const char*, const char*> cases[] = {
        {"fdm", "Free Download Manager (Default)"},
        {"flashget", "Flashget (former JetCar) (Default)"},
        {"aria2", "aria2 (JSON-RPC) (Default)"},
        {"", "none (Default)"},
        {"fdnl", "none (Default)"},
        {"typo", "none (Default)"},
    };
    for (const auto& [id, caption] : cases) {
        Rig rig;
        rig.settings.ReRouteDefaultId = id;
        EXPECT_EQ(rig.r.defaultCaption(), caption) << id;
    }
}

TEST(ReRouteMenu, OneEntryPerTargetEnabledByItsProbeNetVampireNever) {
    Rig rig;
    rig.installEverything();
    rig.settings.ReRouteDefaultId = "wget";
    rig.settings.ReRouteAuto = true;
    std::vector<ReRouteMenuItem> items = rig.r.zmRlist_Build();
    // Building the menu probes the targets, and this happens within one busy period that has ended
    // when the list is returned.
    EXPECT_EQ(rig.host.maxBusyDepth, 1);
    EXPECT_EQ(rig.host.busyDepth, 0);
    // Seven fixed entries, separators included, and then one for each target. The targets
    // therefore start at index 7, which the loops here and in the next test rely on.
    ASSERT_EQ(items.size(), 7u + 16u);
    EXPECT_EQ(items[0].name, "zmRdef");
    EXPECT_EQ(items[0].caption, "GNU Wget (Default)");
    EXPECT_EQ(items[0].shortcut, "Ctrl+F");
    EXPECT_TRUE(items[1].separator());
    EXPECT_EQ(items[2].caption, "&Re-Route Setup...");
    EXPECT_TRUE(items[3].separator());
    EXPECT_EQ(items[4].caption, "Auto &Close after Re-Route");
    EXPECT_TRUE(items[4].checkable);
    // ReRouteAutoClose was left at its default in this test, while ReRouteAuto was switched on
    // above; the two check marks follow these settings.
    EXPECT_FALSE(items[4].checked);
    EXPECT_EQ(items[5].caption, "&Auto Re-Route after LNL");
    EXPECT_TRUE(items[5].checked);
    EXPECT_TRUE(items[6].separator());
    std::vector<std::string> ids, captions;
    for (int i = 0; i < 16; ++i) {
        // Menu entry 7 + i belongs to target index i, and the same i stands in its name:
        // "zmRlist(0)" is Free Download Manager, "zmRlist(15)" is GNU Wget.
        const ReRouteMenuItem& it = items[7 + i];
        SCOPED_TRACE(it.id);
        EXPECT_EQ(it.name, "zmRlist(" + std::to_string(i) + ")");
        EXPECT_EQ(it.command, ReRouteMenuItem::Command::Target);
        // Everything is installed here, so an entry can only be disabled because its target has no
        // adapter.
        EXPECT_EQ(it.enabled, it.id != "netvampire");
        ids.push_back(it.id);
        captions.push_back(it.caption);
    }
    EXPECT_EQ(captions[0], "Free Download Manager");
    EXPECT_EQ(captions[11], "Net Vampire");
    EXPECT_EQ(captions[15], "GNU Wget");
    // Reachable only as the default: in no list.
    for (const char* hidden : {"fdnl", "leechget"})
        EXPECT_EQ(std::find(ids.begin(), ids.end(), hidden), ids.end());
}

TEST(ReRouteMenu, OnThisSystemOnlyInstalledLinuxTargetsAreEnabled) {
    Rig rig;
    // The other fakes stay as they were built: no object, no registry key and no prepared answer
    // for aria2.
    rig.programs = {"wget"};
    std::vector<ReRouteMenuItem> items = rig.r.zmRlist_Build();
    // Starts at 7 to pass over the fixed entries, which do not depend on a probe.
    for (std::size_t i = 7; i < items.size(); ++i)
        EXPECT_EQ(items[i].enabled, items[i].id == "wget") << items[i].id;
}

}  // namespace
}  // namespace tv
