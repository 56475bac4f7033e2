// Table tests of every Windows target's adapter through recording fakes: the
// exact objects, properties, calls, arrays, registry keys and window
// messages each one produces for the same list, and the edge cases of the
// arrays and of WackGet's window search.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "reroute/reroute.h"
#include "support/reroute_fakes.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using test::Calls;

// Joins one ReRoute to fakes that record what it does. Members are built in the order declared, so
// the fakes must stay above r, whose initialiser calls platform() and takes their addresses.
struct Rig {
    test::ScriptedHost host;
    Settings settings;
    test::TestEnv env;
    test::RecordingAutomation automation;
    test::RecordingRegistry registry;
    test::RecordingWindows windows;
    test::RecordingRpc rpc;
    ReRoute r{host, settings, env, platform()};

    Rig() {
        // The scheme table has to be filled before a test hands over its first row, since the rows
        // are resolved as URLs.
        UrlSchemesInit();
        // A full row, a relative one and one that begins with "/", under a
        // full BASE that differs from the page's folder.
        env.rows = {"http://h/a.zip", "b.zip", "/c.zip"};
        env.baseText = "http://base.dom/dir/";
        env.page = "http://page.dom/p/index.html";
        // The handle comes back as wParam 77 in the messages expected of wackget11, while
        // wackget122 sends 0.
        env.handle = 77;
    }
    ReRoutePlatform platform() {
        ReRoutePlatform p;
        p.automation = &automation;
        p.registry = &registry;
        p.windows = &windows;
        p.rpc = &rpc;
        // Finds no program under any name, so the outcome doesn't depend on what is installed on
        // the test machine.
        p.findProgram = [](const std::string&) { return std::string(); };
        return p;
    }
    // Plants a key with its default value. Targets that merely check for the key open and close it
    // without reading the value, so the empty default is enough for them.
    void key(RegRoot root, const std::string& path, std::optional<std::string> value = "") {
        registry.keys[{root, path}] = std::move(value);
    }
};

// The quotes belong to the text because the recorder writes string arguments in quotes.
const std::string kRef = "\"http://page.dom/p/index.html\"";
// The rows by rule D and by rule A.
const char* const kFull[] = {"\"http://h/a.zip\"", "\"http://base.dom/dir/b.zip\"",
                             "\"http://base.dom/dir//c.zip\""};
// The two tables differ in the third row alone. Here "/c.zip" is resolved from the root of the
// host, while kFull appends it to the BASE folder and so keeps the double slash.
const char* const kSafe[] = {"\"http://h/a.zip\"", "\"http://base.dom/dir/b.zip\"",
                             "\"http://base.dom/c.zip\""};

// The same three calls around each address of a per-address target.
Calls perAddress(const std::string& progId, const std::function<std::string(int)>& callOf) {
    // Expects a new object for each address: three rows give three groups of create, call and
    // release, nine entries in all.
    Calls c;
    for (int i = 0; i < 3; ++i) {
        c.push_back("create " + progId);
        c.push_back(callOf(i));
        c.push_back("release " + progId);
    }
    return c;
}

// One target with its preparation and the three recordings expected of it. Targets that take the
// whole list expect last 2 and one call; those that take one address at a time expect last 1 and
// three calls.
struct Case {
    const char* id;
    std::function<void(Rig&)> setup;
    Calls automation;
    Calls registry;
    Calls windows;
    int last;
    std::size_t calls;
};

// googletest finds this by argument lookup and shows the id in its output. Without it a failing
// case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.id;
}

class AdapterTest : public ::testing::TestWithParam<Case> {};

// Compares all three recordings in each case, so a target that touches the registry or a window it
// has no business with fails too. A successful hand-over must also leave no message and no log
// line.
TEST_P(AdapterTest, HandsTheListOverWithItsExactCalls) {
    const Case& c = GetParam();
    Rig rig;
    // The setup has to come before the hand-over, because the target looks for its key, object or
    // window during that call.
    c.setup(rig);
    ReRouteListResult res = rig.r.ReRouteList(c.id);
    EXPECT_EQ(rig.automation.calls, c.automation);
    EXPECT_EQ(rig.registry.calls, c.registry);
    EXPECT_EQ(rig.windows.calls, c.windows);
    EXPECT_EQ(res.last, c.last);
    EXPECT_EQ(res.calls, c.calls);
    EXPECT_TRUE(rig.host.messages.empty());
    EXPECT_TRUE(rig.env.log.empty());
}

// These strings must be defined above kCases. Objects in one source file are initialised from top
// to bottom, and the table joins them into its texts at start-up.
const std::string kFdmKey = "Software\\VicMan Software\\Free Download Manager";
const std::string kWackKey = "Software\\Millweed\\WackGet";

// "\0" eight times, then the address and its zero: the WM_COPYDATA payload.
std::string copyData(const std::string& to, const std::string& wParam, const std::string& pid,
                     const std::string& address) {
    std::string zeros;
    for (int i = 0; i < 8; ++i) zeros += "\\0";
    return "WM_COPYDATA to " + to + " wParam " + wParam + " data " + pid + " " +
           std::to_string(address.size() + 9) + " " + zeros + address + "\\0";
}

// The expected texts are compared entry by entry, so the order of the calls counts as much as
// their arguments. Adding a target here also means adding it to the fitting test for a missing
// target below.
const Case kCases[] = {
    {"fdm",
     [](Rig& g) {
         // FDM needs both the key and the object. The page is set once as Referer, each row then
         // sets url and Comment before AddUrlToList, and the dialog is shown once after the last
         // row.
         g.key(RegRoot::CurrentUser, kFdmKey);
         g.automation.installed = {"WG.WGUrlListReceiver"};
     },
     {"create WG.WGUrlListReceiver", "set Referer = " + kRef, std::string("set url = ") + kSafe[0],
      "set Comment = \"tvre-route\"", "call AddUrlToList()", std::string("set url = ") + kSafe[1],
      "set Comment = \"tvre-route\"", "call AddUrlToList()", std::string("set url = ") + kSafe[2],
      "set Comment = \"tvre-route\"", "call AddUrlToList()", "call ShowAddUrlListDialog()",
      "release WG.WGUrlListReceiver"},
     {"open HKCU\\" + kFdmKey + " all-access", "close"},
     {},
     2,
     1},
    {"dlexpert",
     [](Rig& g) { g.automation.installed = {"dlexpertapi"}; },
     {"create dlexpertapi",
      "call addjobs(&[" + kRef + ", " + kFull[0] + ", \"\", " + kFull[1] + ", \"\", " + kFull[2] +
          ", \"\"])",
      "release dlexpertapi"},
     {},
     {},
     2,
     1},
    {"downloadexpress",
     [](Rig& g) { g.automation.installed = {"Mdpph.API.1"}; },
     perAddress("Mdpph.API.1",
                [](int i) {
                    // The address comes before the page here, and a third, empty argument has to
                    // be passed as well.
                    return std::string("call DownloadFile(") + kFull[i] + ", " + kRef + ", \"\")";
                }),
     {},
     {},
     1,
     3},
    {"winget",
     [](Rig& g) { g.automation.installed = {"WinIE.WinIEObj.1"}; },
     perAddress("WinIE.WinIEObj.1",
                [](int i) {
                    std::string a = kFull[i];
                    return "call Download(" + a.substr(0, a.size() - 1) + "\\0\")";
                }),
     {},
     {},
     1,
     3},
    {"dap",
     [](Rig& g) { g.automation.installed = {"dapie.catcher"}; },
     perAddress(
         "dapie.catcher",
         [](int i) { return std::string("call MenuURL(") + kFull[i] + ", " + kRef + ", \"\")"; }),
     {},
     {},
     1,
     3},
    {"downloadmage",
     [](Rig& g) {
         // The rows travel as links inside one HTML string, exactly as they stand in the list.
         // "b.zip" stays relative, and the page is passed next to it as second argument.
         g.key(RegRoot::CurrentUser, "Software\\LCT\\DnloadMage");
         g.automation.installed = {"DnloadMage.Staff"};
     },
     {"create DnloadMage.Staff",
      "call DnloadHtml(\" <a href=\\\"http://h/a.zip\\\">-</a> <a href=\\\"b.zip\\\">-</a> <a "
      "href=\\\"/c.zip\\\">-</a>\", " +
          kRef + ")",
      "release DnloadMage.Staff"},
     {"open HKCU\\Software\\LCT\\DnloadMage all-access", "close"},
     {},
     2,
     1},
    {"flashget",
     [](Rig& g) { g.automation.installed = {"JetCar.Netscape"}; },
     {"create JetCar.Netscape",
      "call AddUrlList(&[" + kRef +
          ", \"http://h/a.zip\", \"Re-Routed by Tarvik\", \"b.zip\", \"Re-Routed by Tarvik\", "
          "\"/c.zip\", \"Re-Routed by Tarvik\"])",
      "release JetCar.Netscape"},
     {},
     {},
     2,
     1},
    {"massdownloader",
     [](Rig& g) { g.automation.installed = {"MassDown.AddUrl.1"}; },
     {"create MassDown.AddUrl.1", "call AddUrl(\"Begin.\", \"Begin.\")",
      "call AddUrlWithReferer(\"http://h/a.zip\", \"http://h/a.zip\", " + kRef + ")",
      "call AddUrlWithReferer(\"b.zip\", \"b.zip\", " + kRef + ")",
      "call AddUrlWithReferer(\"/c.zip\", \"/c.zip\", " + kRef + ")",
      "call AddUrl(\"End.\", \"End.\")", "release MassDown.AddUrl.1"},
     {},
     {},
     2,
     1},
    {"nettransport",
     [](Rig& g) { g.automation.installed = {"NTIEHelper.NTIEAddUrl"}; },
     {"create NTIEHelper.NTIEAddUrl",
      "call AddList(" + kRef + ", &[" + kFull[0] + ", " + kFull[1] + ", " + kFull[2] +
          ", empty]@0, &[\"tvre-route\", \"tvre-route\", \"tvre-route\", empty]@0)",
      "release NTIEHelper.NTIEAddUrl"},
     {},
     {},
     2,
     1},
    {"fdnl",
     [](Rig& g) { g.automation.installed = {"FDIEHlp.FDCatcher"}; },
     perAddress("FDIEHlp.FDCatcher",
                [](int i) {
                    // The recorder marks the last argument as a 16-bit integer, so passing a zero
                    // of another type would fail the comparison.
                    return std::string("call AddFromMenu(") + kFull[i] + ", " + kRef + ", i16:0)";
                }),
     {},
     {},
     1,
     3},
    {"leechget",
     [](Rig& g) { g.automation.installed = {"LeechGetIE.AddURL"}; },
     perAddress("LeechGetIE.AddURL",
                [](int i) { return std::string("call AddUrl(") + kFull[i] + ")"; }),
     {},
     {},
     1,
     3},
    {"wackget11",
     [](Rig& g) {
         // The key is checked again for each address, which is why three pairs of open and close
         // are expected for three rows.
         g.key(RegRoot::CurrentUser, kWackKey);
         // An entry holds class, title, handle and process id, then the parent if there is one.
         // The child is searched for by the process id written as its title, and the message goes
         // to the child 101, not to the main window 100.
         g.windows.windows = {{"Afx:00400000:0", "WackGet", 100, 4321},
                              {"SysListView32", "4321", 101, 4321, 100}};
     },
     {},
     {"open HKCU\\" + kWackKey + " all-access", "close", "open HKCU\\" + kWackKey + " all-access",
      "close", "open HKCU\\" + kWackKey + " all-access", "close"},
     {"find Afx:00400000:0 / WackGet", "pid of 100", "find child of 100: SysListView32 / 4321",
      copyData("101", "77", "4321", "http://h/a.zip"), "find Afx:00400000:0 / WackGet",
      "pid of 100", "find child of 100: SysListView32 / 4321",
      copyData("101", "77", "4321", "http://base.dom/dir/b.zip"), "find Afx:00400000:0 / WackGet",
      "pid of 100", "find child of 100: SysListView32 / 4321",
      copyData("101", "77", "4321", "http://base.dom/dir//c.zip")},
     1,
     3},
    {"wackget122",
     [](Rig& g) {
         g.key(RegRoot::LocalMachine, kWackKey);  // the machine's key is enough here
         // The title plays no part for this target, so any text will do. The message goes straight
         // to the window found, without a search for a child.
         g.windows.windows = {{"WackGet Dummy Window", "anything", 200, 99}};
     },
     {},
     {"open HKCU\\" + kWackKey + " all-access", "open HKLM\\" + kWackKey + " all-access", "close",
      "open HKCU\\" + kWackKey + " all-access", "open HKLM\\" + kWackKey + " all-access", "close",
      "open HKCU\\" + kWackKey + " all-access", "open HKLM\\" + kWackKey + " all-access", "close"},
     {"find WackGet Dummy Window / (any)", "pid of 200",
      copyData("200", "0", "99", "http://h/a.zip"), "find WackGet Dummy Window / (any)",
      "pid of 200", copyData("200", "0", "99", "http://base.dom/dir/b.zip"),
      "find WackGet Dummy Window / (any)", "pid of 200",
      copyData("200", "0", "99", "http://base.dom/dir//c.zip")},
     1,
     3},
};

// No target, per address or for the whole list, is handed a local file of a
// list that a remote page filled; the row is logged once with the reason.
TEST_P(AdapterTest, ARemoteListHandsNoLocalFileOn) {
    const Case& c = GetParam();
    Rig rig;
    c.setup(rig);
    rig.env.rows = {"file:///etc/passwd", "http://h/a.zip"};
    rig.env.origin = ListOrigin::Remote;
    ReRouteListResult res = rig.r.ReRouteList(c.id);
    EXPECT_FALSE(res.everyRowTaken);
    for (const Calls* calls : {&rig.automation.calls, &rig.windows.calls})
        for (const std::string& call : *calls)
            EXPECT_EQ(call.find("file:"), std::string::npos) << call;
    EXPECT_EQ(rig.env.log,
              (std::vector<std::string>{"Error: a local file is not opened for links "
                                        "from a remote page - Url: file:///etc/passwd"}));
}

INSTANTIATE_TEST_SUITE_P(Targets, AdapterTest, ::testing::ValuesIn(kCases));

// The failed open under HKCU leaves nothing to close, so the recording has one close for two
// opens.
TEST(Adapters, FdmFallsBackToTheMachineKey) {
    Rig g;
    g.key(RegRoot::LocalMachine, kFdmKey);
    EXPECT_EQ(g.r.probe("fdm"), 1);
    EXPECT_EQ(g.registry.calls, (Calls{"open HKCU\\" + kFdmKey + " all-access",
                                       "open HKLM\\" + kFdmKey + " all-access", "close"}));
}

// Both machine keys exist, and still the probe answers 0 after a single attempt to open a key. A
// second open would mean that the target had begun to look under HKLM.
TEST(Adapters, UserOnlyKeysIgnoreTheMachine) {
    for (const char* id : {"downloadmage", "wackget11"}) {
        Rig g;
        g.key(RegRoot::LocalMachine, "Software\\LCT\\DnloadMage");
        g.key(RegRoot::LocalMachine, kWackKey);
        EXPECT_EQ(g.r.probe(id), 0) << id;
        EXPECT_EQ(g.registry.calls.size(), 1u) << id;
    }
}

// The objects are installed on purpose: no create may be recorded, which shows that the registry
// is checked before any object is made.
TEST(Adapters, AMissingRegistryTargetStopsSilently) {
    for (const char* id : {"fdm", "downloadmage", "wackget11", "wackget122"}) {
        Rig g;
        g.automation.installed = {"WG.WGUrlListReceiver", "DnloadMage.Staff"};
        ReRouteListResult res = g.r.ReRouteList(id);
        EXPECT_EQ(res.last, 0) << id;
        // One call even for the WackGet targets, which take one address at a time: a result of 0
        // on the first row ends the list.
        EXPECT_EQ(res.calls, 1u) << id;
        EXPECT_TRUE(g.automation.calls.empty()) << id;
        EXPECT_TRUE(g.host.messages.empty()) << id;
    }
}

// Targets without a registry check learn that they are missing when the creation fails, and then
// they tell the user. Those that take single addresses stop at the first row too, so three rows
// don't give three messages.
TEST(Adapters, AMissingObjectTargetSaysSoOnceAndCallsNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"dlexpert", "DLExpert"},
        {"downloadexpress", "Download Express"},
        {"winget", "WinGet"},
        {"dap", "Download Accelerator"},
        {"flashget", "FlashGet"},
        {"massdownloader", "Mass Downloader"},
        {"nettransport", "Net Transport"},
        {"fdnl", "Fresh Downloader (IE)"},
        {"leechget", "Leechget 2001"},
    };
    for (const auto& [id, name] : cases) {
        Rig g;
        ReRouteListResult res = g.r.ReRouteList(id);
        EXPECT_EQ(res.last, 0) << id;
        EXPECT_EQ(g.automation.calls.size(), 1u) << id;  // the creation only
        EXPECT_EQ(g.host.texts(), (std::vector<std::string>{std::string(name) +
                                                            " not installed / found, can't add"}))
            << id;
    }
}

// The array holds the page first and then an address and a comment for each row, so its length is
// 1 + 2n: three elements here, seven for the three rows of the table.
TEST(Adapters, FlashGetWithOneRowGetsThreeElements) {
    Rig g;
    g.automation.installed = {"JetCar.Netscape"};
    g.env.rows = {"x.zip"};
    g.r.ReRouteList("flashget");
    EXPECT_EQ(g.automation.calls.at(1),
              "call AddUrlList(&[" + kRef + ", \"x.zip\", \"Re-Routed by Tarvik\"])");
}

TEST(Adapters, WinGetAndLeechGetYieldOnceAfterEachAddress) {
    for (const char* id : {"winget", "leechget"}) {
        Rig g;
        // Both objects are installed so that one setup serves either id.
        g.automation.installed = {"WinIE.WinIEObj.1", "LeechGetIE.AddURL"};
        g.r.ReRouteList(id);
        EXPECT_EQ(g.host.yields, 3) << id;
    }
}

// The target reads its list from the rows and not from the address passed in. With no rows the
// object is created and released without AddList, and the result is still 2.
TEST(Adapters, NetTransportSendsNothingForAnEmptyList) {
    Rig g;
    g.automation.installed = {"NTIEHelper.NTIEAddUrl"};
    g.env.rows.clear();
    EXPECT_EQ(g.r.ReRouteDispatch("nettransport", "http://h/a", "r"), 2);
    EXPECT_EQ(g.automation.calls,
              (Calls{"create NTIEHelper.NTIEAddUrl", "release NTIEHelper.NTIEAddUrl"}));
}

// The user's key shows that WackGet is installed, but the folder is read from the machine's key. A
// value of one zero byte gives an empty folder, so no program is started and the second search
// follows directly.
TEST(WackGet, AnEmptyRegistryFolderMeansTwoSearchesThenTheMessage) {
    Rig g;
    g.key(RegRoot::CurrentUser, kWackKey);
    g.key(RegRoot::LocalMachine, kWackKey, std::string(1, '\0'));
    EXPECT_EQ(g.r.ReRouteDispatch("wackget122", "http://h/a", "r"), 0);
    EXPECT_EQ(g.windows.calls,
              (Calls{"find WackGet Dummy Window / (any)", "find WackGet Dummy Window / (any)"}));
    EXPECT_EQ(g.registry.calls,
              (Calls{"open HKCU\\" + kWackKey + " all-access", "close",
                     "open HKLM\\" + kWackKey + " all-access", "query default 1024", "close"}));
    EXPECT_EQ(g.host.texts(),
              (std::vector<std::string>{"WackGet is not started. Please Run WackGet first, "
                                        "automatic Start did not work."}));
    EXPECT_TRUE(g.host.opened.empty());
}

// The window stays hidden for the first appearAfter searches. With 3 the fourth search finds it;
// with 4 it would take a fifth, so the target gives up with 0 and one message.
TEST(WackGet, StartsItFromItsFolderThenSearchesUpToFourTimes) {
    struct Case {
        int appearAfter;
        int result;
        int searches;
    };
    for (const Case& c : {Case{1, 1, 2}, Case{3, 1, 4}, Case{4, 0, 4}}) {
        SCOPED_TRACE(c.appearAfter);
        Rig g;
        g.key(RegRoot::CurrentUser, kWackKey);
        // The stored value ends with a zero byte, which has to be gone before the program name is
        // joined on.
        g.key(RegRoot::LocalMachine, kWackKey, std::string("C:\\Progs\\WackGet") + '\0');
        g.windows.windows = {{"WackGet Dummy Window", "", 200, 99}};
        g.windows.appearAfter = c.appearAfter;
        EXPECT_EQ(g.r.ReRouteDispatch("wackget122", "http://h/a", "r"), c.result);
        EXPECT_EQ(g.windows.searches, c.searches);
        // The program is started once, however many searches follow.
        EXPECT_EQ(g.host.opened, (std::vector<std::string>{"C:\\Progs\\WackGet/wackget.exe"}));
        // The total is the same in all three cases, so the wait isn't repeated before the later
        // searches.
        EXPECT_EQ(g.host.yields, 200L * 1001L);  // the start-up wait, before the second search
        EXPECT_EQ(g.host.messages.size(), c.result ? 0u : 1u);
    }
}

// The main window is there both times, so the message that WackGet is not started would be wrong.
// The first try fails for want of the child.
TEST(WackGet, NoListViewChildOrARefusedMessageGivesZeroQuietly) {
    Rig g;
    g.key(RegRoot::CurrentUser, kWackKey);
    g.windows.windows = {{"Afx:00400000:0", "WackGet", 100, 4321}};
    EXPECT_EQ(g.r.ReRouteDispatch("wackget11", "http://h/a", "r"), 0);
    // With the child in place the search succeeds, so the 0 below can come only from the refused
    // message.
    g.windows.windows.push_back({"SysListView32", "4321", 101, 4321, 100});
    g.windows.answer = 0;
    EXPECT_EQ(g.r.ReRouteDispatch("wackget11", "http://h/a", "r"), 0);
    EXPECT_TRUE(g.host.messages.empty());
}

// A value without the zero byte must keep its last letter, so the end may not be cut blindly. A
// key without a default value gives an empty folder.
TEST(WackGet, TheFolderLosesOnlyItsTerminatingZero) {
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {std::string("C:\\W") + '\0', "C:\\W"},
        {std::string("C:\\W"), "C:\\W"},
        {std::string(1, '\0'), ""},
        {std::nullopt, ""},
    };
    for (const auto& [value, folder] : cases) {
        test::RecordingRegistry reg;
        reg.keys[{RegRoot::LocalMachine, kWackKey}] = value;
        EXPECT_EQ(ReRouteWackGetDir(reg), folder);
    }
    // A registry without the key gives the same empty folder, so the caller has one case to
    // handle.
    test::RecordingRegistry none;
    EXPECT_EQ(ReRouteWackGetDir(none), "");
}

}  // namespace
}  // namespace tv
