// Tests of the main window's side of Re-Route without the window: the
// start-up step, the menu before and after its build, what each item does
// (the two automation switches written to the settings file at once), the
// check marks when the menu opens, and the automatic Re-Route of a hand-off.
#include "reroute/reroutecontroller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/settings.h"
#include "support/reroute_fakes.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using test::Calls;

// A controller over recording fakes with its settings file in a temporary
// folder; "dap" and "fdnl" are installed, nothing else.
struct Rig {
    // Declared first because defaults(dir) needs its path while store is being built; as the last
    // member destroyed, it also outlives the controller that saves settings into it.
    test::TempDir dir;
    test::ScriptedHost host;
    SettingsStore store;
    test::TestEnv env;
    test::RecordingAutomation automation;
    test::RecordingRegistry registry;
    test::RecordingWindows windows;
    test::RecordingRpc rpc;
    // Has to stay the last member: platform() hands it the addresses of automation, registry,
    // windows and rpc, which must exist before it and outlive it.
    ReRouteController c;

    Rig() : store(defaults(dir)), c(host, store, env, platform()) {
        UrlSchemesInit();
        test::pretendPrograms(host);
        automation.installed = {"dapie.catcher", "FDIEHlp.FDCatcher"};
        // Two addresses, so a target that takes them all shows up as two creates or calls, and one
        // that fails at the first address shows up as one.
        env.rows = {"http://h/1", "http://h/2"};
    }
    // Static, since it runs in the initializer list before the rest of the Rig exists. The new
    // folder holds no tarvik.ini yet, so the values are the defaults.
    static SettingsStore defaults(const test::TempDir& dir) {
        SettingsStore s;
        s.Settings_Defaults(dir.path(), "tarvik");
        return s;
    }
    ReRoutePlatform platform() {
        ReRoutePlatform p;
        p.automation = &automation;
        p.registry = &registry;
        p.windows = &windows;
        p.rpc = &rpc;
        p.findProgram = [](const std::string&) { return std::string(); };
        return p;
    }
    // Returns the first item of that name and throws when there is none, so a missing item ends
    // the test with its name in the message.
    const ReRouteMenuItem& item(const std::string& name) const {
        for (const ReRouteMenuItem& it : c.items())
            if (it.name == name) return it;
        throw std::runtime_error("no item " + name);
    }
    std::string settingsFile() const { return test::readBytes(dir / "tarvik.ini"); }
    // What reached the automation objects: the created ones, in order.
    Calls created() const {
        Calls out;
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test that drops the other recorded calls.
        for (const std::string& call : automation.calls)
            if (call.rfind("create ", 0) == 0) out.push_back(call);
        return out;
    }
};

TEST(ReRouteTableInit, ReadingTheDefaultIdentifierKeepsItsIndex) {
    const struct {
        const char* line;
        // Position in the target table, or -1 when there is none. Identifiers match by exact case:
        // aria2 gives 12, Aria2 gives -1. A file without the key also gives -1.
        int index;
    } cases[] = {
        {"ReRouteDefaultId=fdm\r\n", 0},    {"ReRouteDefaultId=aria2\r\n", 12},
        {"ReRouteDefaultId=wget\r\n", 15},  {"ReRouteDefaultId=fdnl\r\n", -1},
        {"ReRouteDefaultId=none\r\n", -1},  {"ReRouteDefaultId=typo\r\n", -1},
        {"ReRouteDefaultId=Aria2\r\n", -1}, {"confirmclose=1\r\n", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        test::TempDir dir;
        test::writeBytes(dir / "tarvik.ini", c.line);
        SettingsStore store;
        // Comes before Settings_Defaults, because the row is worked out while that call reads the
        // file written above.
        ReRouteTableInit(store);
        store.Settings_Defaults(dir.path(), "tarvik");
        EXPECT_EQ(store.values.ReRouteDefaultRow, c.index);
    }
}

TEST(ReRouteController, BeforeTheFirstBuildTheMenuHoldsOnlyItsFixedItems) {
    Rig rig;
    const std::vector<ReRouteMenuItem>& items = rig.c.items();
    std::vector<std::string> names, captions;
    for (const ReRouteMenuItem& it : items) {
        names.push_back(it.name);
        captions.push_back(it.caption);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"zmRdef", "zmRopt(0)", "zmRopt(1)", "zmRopt(2)",
                                               "zmRopt(3)", "zmRopt(4)", "", "zmRlist(0)"}));
    EXPECT_EQ(captions, (std::vector<std::string>{"&Default", "", "&Re-Route Setup...", "",
                                                  "Auto &Close after Re-Route",
                                                  "&Auto Re-Route after LNL", "", "(none)"}));
    EXPECT_FALSE(rig.item("zmRlist(0)").enabled);
    EXPECT_TRUE(rig.automation.calls.empty());  // nothing probed yet
}

TEST(ReRouteController, TheBuildNamesTheDefaultAndProbesEveryTarget) {
    Rig rig;
    rig.store.values.ReRouteDefaultId = "dap";
    rig.c.zmRlist_Build();
    EXPECT_EQ(rig.item("zmRdef").caption, "Download Accelerator Plus -DAP (Default)");
    // The menu had eight items before the build. The disabled "(none)" placeholder gives way to
    // one row per target, which leaves seven fixed ones.
    EXPECT_EQ(rig.c.items().size(), 7u + ReRouteTargetCount());
    for (int i = 0; i < ReRouteTargetCount(); ++i) {
        const ReRouteMenuItem& it = rig.item("zmRlist(" + std::to_string(i) + ")");
        // The fdnl object is installed too but enables no row here, in line with the index of -1
        // it gets from the table.
        EXPECT_EQ(it.enabled, it.id == "dap") << it.id;
    }
    EXPECT_EQ(rig.host.maxBusyDepth, 1);
}

TEST(ReRouteController, EachItemDoesItsOwnThing) {
    struct Case {
        const char* name;
        Calls created;   // the objects the Re-Route created
        int setups;      // the preferences opened at their Re-Route page
        bool autoClose;  // the settings afterwards
        bool autoRoute;
        const char* written;  // a line the settings file holds afterwards; "" none written
    };
    const Case cases[] = {
        {"zmRdef", {"create FDIEHlp.FDCatcher", "create FDIEHlp.FDCatcher"}, 0, false, false, ""},
        {"zmRopt(1)", {}, 1, false, false, ""},
        {"zmRopt(3)", {}, 0, true, false, "\r\nReRouteAutoClose=1\r\n"},
        {"zmRopt(4)", {}, 0, false, true, "\r\nReRouteAuto=1\r\n"},
        {"zmRlist(6)", {"create dapie.catcher", "create dapie.catcher"}, 0, false, false, ""},
        {"zmRlist(3)", {"create WinIE.WinIEObj.1"}, 0, false, false, ""},  // gone since
        {"zmRlist(11)", {}, 0, false, false, ""},                          // Net Vampire: disabled
        {"zmRopt(0)", {}, 0, false, false, ""},                            // a separator
        {"", {}, 0, false, false, ""},
        {"zmRlist(99)", {}, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // This default has no row in the table, yet zmRdef still creates its object once per
        // address, so a default need not be one of the listed targets.
        rig.store.values.ReRouteDefaultId = "fdnl";
        // WinGet goes away after the menu was built: its entry is still enabled.
        rig.automation.installed.insert("WinIE.WinIEObj.1");
        rig.c.zmRlist_Build();
        rig.automation.installed.erase("WinIE.WinIEObj.1");
        // Drops what the build's own probing recorded, so that created() counts only the objects
        // made by the choice below.
        rig.automation.calls.clear();
        rig.c.choose(c.name);
        EXPECT_EQ(rig.created(), c.created);
        EXPECT_EQ(rig.env.setups, c.setups);
        EXPECT_EQ(rig.store.values.ReRouteAutoClose, c.autoClose);
        EXPECT_EQ(rig.store.values.ReRouteAuto, c.autoRoute);
        if (*c.written) {
            // The line breaks at both ends of the pattern demand a whole line, so a longer key or
            // value cannot match by accident.
            EXPECT_NE(rig.settingsFile().find(c.written), std::string::npos);
            EXPECT_TRUE(rig.item(c.name).checked);
        } else {
            // Nothing in the Rig writes this file beforehand, so its absence shows that the choice
            // saved no settings.
            EXPECT_FALSE(std::filesystem::exists(rig.dir / "tarvik.ini"));
        }
    }
}

TEST(ReRouteController, AutomationItemsSwitchBackAndForthAndAreWrittenEachTime) {
    Rig rig;
    rig.c.choose("zmRopt(3)");
    // The fixed items work without a build. The second press must write 0 over the 1 saved by the
    // first, not just change the value in memory.
    rig.c.choose("zmRopt(3)");
    EXPECT_FALSE(rig.store.values.ReRouteAutoClose);
    EXPECT_FALSE(rig.item("zmRopt(3)").checked);
    EXPECT_NE(rig.settingsFile().find("\r\nReRouteAutoClose=0\r\n"), std::string::npos);
}

TEST(ReRouteController, OpeningTheMenuTakesTheChecksFromTheSettings) {
    Rig rig;
    rig.c.zmRlist_Build();
    // The preferences changed both switches meanwhile.
    rig.store.values.ReRouteAutoClose = true;
    rig.store.values.ReRouteAuto = true;
    // Each item keeps its own check mark, so a change made straight in the store stays invisible
    // until menuOpened copies it over.
    EXPECT_FALSE(rig.item("zmRopt(3)").checked);
    rig.c.menuOpened();
    EXPECT_TRUE(rig.item("zmRopt(3)").checked);
    EXPECT_TRUE(rig.item("zmRopt(4)").checked);
}

TEST(ReRouteController, TheHandOffReRoutesOnlyWithAutoReRouteAndADefault) {
    struct Case {
        bool autoRoute;
        const char* defaultId;
        // With the switch on, dap gets both addresses, the unknown "typo" counts one call and goes
        // no further, and "none" counts zero.
        std::size_t calls;
    };
    const Case cases[] = {
        {true, "dap", 2}, {false, "dap", 0}, {true, "", 0}, {true, "none", 0}, {true, "typo", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.autoRoute ? "on " : "off ") + c.defaultId);
        Rig rig;
        rig.store.values.ReRouteAuto = c.autoRoute;
        rig.store.values.ReRouteDefaultId = c.defaultId;
        // The menu is never built here: the hand-off works from the settings alone.
        EXPECT_EQ(rig.c.afterHandOff().calls, c.calls);
    }
}

TEST(ReRouteController, AutoCloseAfterTheMenuReRouteClosesTheWindowOnce) {
    Rig rig;
    rig.store.values.ReRouteAutoClose = true;
    rig.c.zmRlist_Build();
    rig.c.choose("zmRlist(6)");  // dap takes both addresses
    // One close for the whole run, although two addresses were handed over.
    EXPECT_EQ(rig.env.closes, 1);
    // The menu is not built again, so the row stays enabled and the second choice really runs and
    // fails. A failed Re-Route must leave the window open, which keeps the count at 1.
    rig.automation.installed.clear();
    rig.c.choose("zmRlist(6)");  // now it fails at the first
    EXPECT_EQ(rig.env.closes, 1);
}

}  // namespace
}  // namespace tv
