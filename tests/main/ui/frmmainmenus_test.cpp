// The main window's Re-Route menu, built from the Re-Route controller's
// items: the default entry named after the default target, one entry per
// target enabled by its probe, the two automation items checked from the
// settings and written to the settings file, each choice handed to the
// controller, and the automatic Re-Route and close after a browser hand-off.
#include <QAction>
#include <QMenu>
#include <nlohmann/json.hpp>
#include <set>

#include "support/window_support.h"

namespace tv::uitest {
namespace {

using nlohmann::json;

// Installed: Download Accelerator Plus (an automation object), aria2 (its
// RPC answers) and wget (on PATH); nothing else. The default target is aria2.
class ReRouteMenuTest : public WindowTest {
  protected:
    void configure(Settings& s) override { s.ReRouteDefaultId = "aria2"; }
    ReRoutePlatform reroutePlatform() override {
        automation.installed = {"dapie.catcher"};
        // A version, and a gid for every address.
        rpc.answer = [](const std::string& body) {
            const json req = json::parse(body);
            json res = {{"version", "1.36.0"}};
            if (req["method"] == "system.multicall") {
                res = json::array();
                for (std::size_t i = 0; i < req["params"][0].size(); ++i)
                    res.push_back(json::array({"gid"}));
            }
            return RpcReply{true, 200, json{{"id", "tarvik"}, {"result", res}}.dump(), {}};
        };
        ReRoutePlatform p = WindowTest::reroutePlatform();
        p.automation = &automation;
        p.findProgram = [this](const std::string& name) {
            return programs.count(name) ? "/usr/bin/" + name : std::string();
        };
        return p;
    }

    QAction* action(const char* name) const { return w->item(QString::fromUtf8(name)); }
    std::string text(const char* name) const { return action(name)->text().toStdString(); }
    // The calls that handed an address to Download Accelerator Plus.
    test::Calls handedToDap() const {
        test::Calls out;
        for (const std::string& call : automation.calls)
            if (call.rfind("call MenuURL(", 0) == 0) out.push_back(call);
        return out;
    }
    std::string settingsFile() const { return test::readBytes(store.settingsFile()); }

    test::RecordingAutomation automation;
    std::set<std::string> programs = {"wget"};
};

// The preferences dialog as the Re-Route setup opens it; applying rebuilds
// the Re-Route menu, as the real dialog's Ok does.
class RebuildingPreferences : public PreferencesLink {
  public:
    explicit RebuildingPreferences(frmMain& window) : window_(window) {}
    bool isOpen() const override { return false; }
    void openAt(int page) override {
        pages.push_back(page);
        window_.zmRlist_Build();
    }
    std::vector<int> pages;

  private:
    frmMain& window_;
};

TEST_F(ReRouteMenuTest, TheMenuNamesTheDefaultAndEnablesTheTargetsItsProbesFound) {
    EXPECT_EQ(w->menu(QStringLiteral("zmR"))->actions().size(), 7 + ReRouteTargetCount());
    EXPECT_EQ(text("zmRdef"), "aria2 (JSON-RPC) (Default)");
    EXPECT_EQ(action("zmRdef")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    const std::pair<const char*, const char*> captions[] = {
        {"zmRopt(1)", "&Re-Route Setup..."},
        {"zmRopt(3)", "Auto &Close after Re-Route"},
        {"zmRopt(4)", "&Auto Re-Route after LNL"},
        {"zmRlist(0)", "Free Download Manager"},
        {"zmRlist(6)", "Download Accelerator Plus -DAP"},
        {"zmRlist(8)", "Flashget (former JetCar)"},
        {"zmRlist(11)", "Net Vampire"},
        {"zmRlist(12)", "aria2 (JSON-RPC)"},
        {"zmRlist(13)", "uGet"},
        {"zmRlist(14)", "KGet"},
        {"zmRlist(15)", "GNU Wget"},
    };
    for (const auto& [name, caption] : captions) EXPECT_EQ(text(name), caption) << name;
    // "LNL" is said in words where the pointer rests on it.
    EXPECT_TRUE(w->menu(QStringLiteral("zmR"))->toolTipsVisible());
    EXPECT_EQ(action("zmRopt(4)")->toolTip(), QString::fromUtf8(kReRouteAfterLnlTip));
    const std::set<int> installed = {6, 12, 15};
    for (int i = 0; i < ReRouteTargetCount(); ++i) {
        const std::string name = "zmRlist(" + std::to_string(i) + ")";
        EXPECT_EQ(action(name.c_str())->isEnabled(), installed.count(i) == 1) << name;
    }
}

// The preferences change the default and what is installed changes; every
// build takes both anew.
TEST_F(ReRouteMenuTest, EachBuildTakesTheDefaultAndTheProbesAnew) {
    const struct {
        const char* defaultId;
        const char* caption;
    } cases[] = {
        {"wget", "GNU Wget (Default)"}, {"dap", "Download Accelerator Plus -DAP (Default)"},
        {"fdnl", "none (Default)"},  // reachable as the default, but in no list
        {"typo", "none (Default)"},     {"", "none (Default)"},
    };
    for (const auto& k : cases) {
        store.values.ReRouteDefaultId = k.defaultId;
        w->zmRlist_Build();
        EXPECT_EQ(text("zmRdef"), k.caption) << k.defaultId;
    }
    programs.clear();
    automation.installed.clear();
    w->zmRlist_Build();
    EXPECT_FALSE(action("zmRlist(6)")->isEnabled());
    EXPECT_FALSE(action("zmRlist(15)")->isEnabled());
    EXPECT_TRUE(action("zmRlist(12)")->isEnabled());
    // The default entry is never probed: it stays enabled.
    EXPECT_TRUE(action("zmRdef")->isEnabled());
}

TEST_F(ReRouteMenuTest, AutomationItemsAreCheckedFromTheSettingsAndWrittenAtOnce) {
    // Changed elsewhere (the preferences): the menu shows it when it opens.
    store.values.ReRouteAutoClose = true;
    EXPECT_FALSE(action("zmRopt(3)")->isChecked());
    w->menu(QStringLiteral("zmR"))->aboutToShow();
    EXPECT_TRUE(action("zmRopt(3)")->isChecked());
    EXPECT_FALSE(action("zmRopt(4)")->isChecked());
    EXPECT_FALSE(std::filesystem::exists(store.settingsFile()));

    action("zmRopt(4)")->trigger();
    EXPECT_TRUE(store.values.ReRouteAuto);
    EXPECT_TRUE(action("zmRopt(4)")->isChecked());
    EXPECT_NE(settingsFile().find("\r\nReRouteAuto=1\r\n"), std::string::npos);
    EXPECT_NE(settingsFile().find("\r\nReRouteAutoClose=1\r\n"), std::string::npos);

    action("zmRopt(3)")->trigger();
    EXPECT_FALSE(store.values.ReRouteAutoClose);
    EXPECT_FALSE(action("zmRopt(3)")->isChecked());
    EXPECT_NE(settingsFile().find("\r\nReRouteAutoClose=0\r\n"), std::string::npos);
    w->menu(QStringLiteral("zmR"))->aboutToShow();
    EXPECT_FALSE(action("zmRopt(3)")->isChecked());
    EXPECT_TRUE(action("zmRopt(4)")->isChecked());
}

TEST_F(ReRouteMenuTest, AnEntryHandsTheListToItsTargetAndCtrlFToTheDefault) {
    c->links().assign({"a.zip", "http://o/b.zip"});
    c->setBase("http://h/d/");
    c->setAddress("http://h/page.html");
    const test::Calls both = {
        R"(call MenuURL("http://h/d/a.zip", "http://h/page.html", ""))",
        R"(call MenuURL("http://o/b.zip", "http://h/page.html", ""))",
    };
    action("zmRlist(6)")->trigger();
    EXPECT_EQ(handedToDap(), both);
    EXPECT_EQ(host.busyDepth, 0);

    automation.calls.clear();
    store.values.ReRouteDefaultId = "dap";
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(handedToDap(), both);
    // aria2 gets the whole list at once, without this machine's download
    // folder: it keeps its own unless ReRoute_Aria2Dir names one.
    action("zmRlist(12)")->trigger();
    ASSERT_FALSE(rpc.posts.empty());
    const json call = json::parse(rpc.posts.back().second)["params"][0][1];
    EXPECT_EQ(call["params"][0], json::array({"http://o/b.zip"}));
    EXPECT_FALSE(call["params"][1].contains("dir"));
    EXPECT_TRUE(host.messages.empty());
}

// Ctrl+F tells on the status bar and in the log how the Re-Route ended: the
// count and the target, or what failed, or that there is no default.
TEST_F(ReRouteMenuTest, CtrlFSaysHowItEndedOnTheStatusBarAndInTheLog) {
    const std::string unauthorized =
        R"({"id":"tarvik","error":{"code":1,"message":"Unauthorized"}})";
    const struct {
        const char* defaultId;
        bool refuse;  // aria2 answers every call with an error
        std::string line;
        bool logShown;
    } cases[] = {
        {"dap", false, "Re-Routed 2 links to Download Accelerator Plus -DAP", false},
        {"aria2", false, "Re-Routed 2 links to aria2 (JSON-RPC)", false},
        {"aria2", true,
         "Re-Route to aria2 (JSON-RPC) failed: aria2 at http://127.0.0.1:6800/jsonrpc refused "
         "the list: Unauthorized",
         true},
        {"", false, kReRouteNoDefault, true},
    };
    const auto answers = rpc.answer;
    c->links().assign({"a.zip", "http://o/b.zip"});
    c->setBase("http://h/d/");
    c->Interface_StatusReady();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        store.values.ReRouteDefaultId = k.defaultId;
        rpc.answer = k.refuse
                         ? [&](const std::string&) { return RpcReply{true, 400, unauthorized, {}}; }
                         : answers;
        c->log().load();
        if (c->log().LogVisible()) c->log().ToggleLog();  // the user hid it
        ASSERT_EQ(w->StatusBar()->model()->Caption(), "Ready (2 Links)");
        QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(w->StatusBar()->model()->Caption(), k.line);
        EXPECT_EQ(w->logWindow()->txtLog()->toPlainText().split(QLatin1Char('\n')).first(),
                  Q(k.line));
        EXPECT_EQ(w->zParentLog()->isVisible(), k.logShown);
        c->Interface_StatusReady();
    }
    EXPECT_TRUE(host.messages.empty()) << host.lastText();
}

// The setup stays disabled until a preferences window exists; the rebuild
// its Ok makes runs inside the setup's own item, which must survive it.
TEST_F(ReRouteMenuTest, TheSetupOpensThePreferencesAtTheReRoutePage) {
    EXPECT_FALSE(action("zmRopt(1)")->isEnabled());
    RebuildingPreferences preferences(*w);
    c->preferences = &preferences;
    w->zmRlist_Build();
    QAction* setup = action("zmRopt(1)");
    ASSERT_TRUE(setup->isEnabled());
    setup->trigger();
    EXPECT_EQ(preferences.pages, std::vector<int>{static_cast<int>(PrefPage::ReRoute)});
    QApplication::processEvents();
    EXPECT_EQ(action("zmRopt(1)"), setup);
    EXPECT_EQ(w->menu(QStringLiteral("zmR"))->actions().size(), 7 + ReRouteTargetCount());
    c->preferences = nullptr;
}

// A hand-off from the browser ends with the list at the default target when
// "&Auto Re-Route after LNL" is on; with "Auto &Close after Re-Route" the
// window then closes without the quit question.
TEST_F(ReRouteMenuTest, AHandOffReRoutesToTheDefaultAndMayCloseTheWindow) {
    const struct {
        bool autoRoute, autoClose;
        std::size_t handed;
        bool closed;
    } cases[] = {{false, true, 0, false}, {true, false, 2, false}, {true, true, 2, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.autoRoute << k.autoClose);
        automation.calls.clear();
        store.values.ReRouteDefaultId = "dap";
        store.values.ReRouteAuto = k.autoRoute;
        store.values.ReRouteAutoClose = k.autoClose;
        test::writeBytes(dir / "tarvik.l07", "<a href=\"x.html\">x</a> <a href=\"y.html\">y</a>");
        c->CommandLine_Do("/u:http://h/p.html/s:tarvik.l07");
        EXPECT_EQ(rows(), (std::vector<std::string>{"x.html", "y.html"}));
        EXPECT_EQ(handedToDap().size(), k.handed);
        EXPECT_EQ(unloaded, k.closed);
        EXPECT_TRUE(host.messages.empty()) << host.lastText();
    }
}

}  // namespace
}  // namespace tv::uitest
