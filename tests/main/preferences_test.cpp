// The preferences without their window: every page's table carries its
// settings through Fill and Store unchanged, the boxes' number rules, the
// parse-option rule, the favourites, and the button bar's sequence.
#include "main/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/scripted_host.h"
#include "support/tempdir.h"

namespace tv {
namespace {

// Every setting the pages edit, away from its default.
Settings unusual() {
    Settings s;
    s.netsizeforce = true;
    s.netsizenull = true;
    s.netsizemin = 1536;
    s.netsizemax = 2097152;
    s.netmimetypeforce = true;
    s.netsizemimetype = "text/;image/png";
    s.netdownloadignoretext = true;
    s.user_agent = "agent/1.0";
    s.nettimeout = 90000;
    s.netProxyUse = 1;
    s.netProxy = "proxy.example:3128";
    s.netresume = false;
    s.netretrymax = 30;
    s.netpagemax = 1 << 20;
    s.scanlink = false;
    s.scanimg = true;
    s.scanwildsrc = true;
    s.scantxthttp = true;
    s.filenaming = 3;
    s.confirmclose = false;
    s.Refiner_AutoShow = false;
    s.Refiner_AutoHide = true;
    s.Refiner_AutoApply = true;
    s.Auto_Leech = 1;
    s.Auto_Close = 3;
    s.Auto_BuildBase = 2;
    s.Auto_CBmonitor = true;
    s.Auto_CBmonitor_GetChange = true;
    s.savedir = "/data/in/";
    s.ReRouteAutoClose = true;
    s.ReRouteAuto = true;
    s.ReRoute_Aria2Rpc = "http://127.0.0.1:6801/jsonrpc";
    s.ReRoute_Aria2Secret = "s3cret";
    s.ReRoute_Aria2Dir = "/srv/aria2";
    s.Scanner_Cache = 17;
    s.Scanner_ListTake = false;
    s.Scanner_LinkCollectAll = false;
    s.Scanner_LevelMode = 2;
    s.Scanner_LevelDepth = 4;
    s.Scanner_ForeignRedirectScan = true;
    return s;
}

constexpr PrefPage kPages[] = {PrefPage::About,    PrefPage::Download,   PrefPage::NetEngine,
                               PrefPage::Settings, PrefPage::Automation, PrefPage::Dir,
                               PrefPage::ReRoute,  PrefPage::Scanner};

TEST(PrefTables, EveryPageRoundTripsItsSettings) {
    const Settings from = unusual();
    Settings to;
    for (PrefPage page : kPages) {
        Settings pageOnly;
        for (const PrefField& f : PrefPageFields(page)) {
            EXPECT_FALSE(PrefStore(f, PrefFill(f, from), pageOnly)) << f.control;
            EXPECT_FALSE(PrefStore(f, PrefFill(f, from), to)) << f.control;
            // What was stored fills the control with the same value again.
            EXPECT_EQ(PrefFill(f, pageOnly), PrefFill(f, from)) << f.control;
        }
    }
    // Together the pages carry every setting that differs from the defaults,
    // and nothing else changes.
    EXPECT_EQ(to, from);
    EXPECT_EQ(std::string(PrefPageCaption(PrefPage::NetEngine)), "Net Engine");
}

TEST(PrefTables, NumberBoxes) {
    struct Case {
        const char* control;
        PrefPage page;
        const char* text;
        int stored;  // the old value is 5 for every case
        const char* message;
    } cases[] = {
        {"txtCfgNetTimeout", PrefPage::NetEngine, "1m 30s", 90000, nullptr},
        {"txtCfgNetTimeout", PrefPage::NetEngine, "2 mins", 2, nullptr},
        {"txtCfgNetTimeout", PrefPage::NetEngine, "", 0, nullptr},
        {"txtCfgNetTimeout", PrefPage::NetEngine, "1000000m", 5, "Overflow in NetEngine Timeout"},
        {"txtCfgNetSizeMin", PrefPage::Download, "1.5kb", 1536, nullptr},
        {"txtCfgNetSizeMax", PrefPage::Download, "5 kb", 5, nullptr},
        {"txtCfgNetSizeMax", PrefPage::Download, "3000000k", 5, "Overflow"},
        {"txtCfgNetSizeMax", PrefPage::Download, "1e39", 5, "Overflow"},
        {"txtCfgNetRetryMax", PrefPage::NetEngine, "30 s", 30, nullptr},
        {"txtCfgNetRetryMax", PrefPage::NetEngine, "0", 0, nullptr},
        {"txtCfgNetRetryMax", PrefPage::NetEngine, "-4", 0, nullptr},
        {"txtCfgNetRetryMax", PrefPage::NetEngine, "never", 0, nullptr},
        {"txtCfgNetRetryMax", PrefPage::NetEngine, "99999999999", 2147483647, nullptr},
        {"txtCfgNetPageMax", PrefPage::NetEngine, "64mb", 67108864, nullptr},
        {"txtCfgNetPageMax", PrefPage::NetEngine, "300000", 300000, nullptr},
        {"txtCfgNetPageMax", PrefPage::NetEngine, "3000000k", 5, "Overflow"},
        {"txtCfgScanner_Cache", PrefPage::Scanner, "300 entries", 300, nullptr},
        {"txtCfgScanner_Cache", PrefPage::Scanner, "none", 1, nullptr},
        {"txtCfgScanner_Cache", PrefPage::Scanner, "-4", 1, nullptr},
        {"txtCfgScanner_LevelDepth", PrefPage::Scanner, "99999999999", 2147483647, nullptr},
        {"txtCfgScanner_ReadMax", PrefPage::Scanner, "2mb", 2097152, nullptr},
        {"txtCfgScanner_ReadMax", PrefPage::Scanner, "0", 0, nullptr},
        {"txtCfgScanner_ReadMax", PrefPage::Scanner, "3000000k", 5, "Overflow"},
    };
    for (const Case& c : cases) {
        const PrefField* f = FindPrefField(c.page, c.control);
        ASSERT_NE(f, nullptr) << c.control;
        Settings s;
        s.nettimeout = s.netsizemin = s.netsizemax = s.Scanner_Cache = s.Scanner_LevelDepth = 5;
        s.netretrymax = s.netpagemax = s.Scanner_ReadMax = 5;
        PrefValue v;
        v.text = c.text;
        std::optional<std::string> message = PrefStore(*f, v, s);
        EXPECT_EQ(message.value_or(""), c.message ? c.message : "") << c.control << " " << c.text;
        EXPECT_EQ(PrefFill(*f, s).text, std::to_string(c.stored)) << c.control << " " << c.text;
    }
}

// A text pasted with a CR, an LF or another control character into a box
// would become more than one line of the settings file: every text box
// refuses it on Store with its message, and the old text stays.
TEST(PrefTables, TextBoxesRefuseControlCharacters) {
    const std::pair<const char*, const char*> messages[] = {
        {"txtCfgNetMimeType", "Control character in Mimetype"},
        {"txtCfgBrowser", "Control character in User Agent"},
        {"txtCfgNetProxy", "Control character in Proxy"},
        {"txtCfgNetCookieFile", "Control character in Cookies file"},
        {"cFavDir", "Control character in Download Directory"},
        {"txtReRouteAria2Rpc", "Control character in aria2 Address"},
        {"txtReRouteAria2Secret", "Control character in aria2 Secret"},
        {"txtReRouteAria2Dir", "Control character in aria2 Folder"},
    };
    int texts = 0;
    for (int p = 1; p <= kPrefPageCount; ++p) {
        for (const PrefField& f : PrefPageFields(static_cast<PrefPage>(p))) {
            if (f.kind != PrefKind::Text) continue;
            ++texts;
            SCOPED_TRACE(f.control);
            const char* message = nullptr;
            for (const auto& [control, text] : messages)
                if (std::string_view(control) == f.control) message = text;
            ASSERT_NE(message, nullptr);
            for (const char* bad :
                 {"Agent/1\rnetProxyUse=1", "a\nb", "a\r\nb", "tab\there", "\x01", "del\x7f"}) {
                Settings s;
                const Settings before = s;
                PrefValue v;
                v.text = bad;
                EXPECT_EQ(PrefStore(f, v, s).value_or(""), message);
                EXPECT_EQ(s, before);
            }
            Settings s;
            PrefValue v;
            v.text = "Caf\xC3\xA9 = 1;  x";
            EXPECT_FALSE(PrefStore(f, v, s));
            EXPECT_EQ(PrefFill(f, s).text, v.text);
        }
    }
    EXPECT_EQ(texts, 8);
}

TEST(PrefTables, AutoCloseBitsStoreApart) {
    const PrefField* close = FindPrefField(PrefPage::Automation, "chkCfgAuto_Close(0)");
    const PrefField* errors = FindPrefField(PrefPage::Automation, "chkCfgAuto_Close(1)");
    Settings s;
    PrefValue on, off;
    on.tick = true;
    PrefStore(*errors, on, s);
    EXPECT_EQ(s.Auto_Close, 2);
    PrefStore(*close, on, s);
    EXPECT_EQ(s.Auto_Close, 3);
    PrefStore(*errors, off, s);
    EXPECT_EQ(s.Auto_Close, 1);
}

TEST(PrefRules, LinksIsForcedOnlyWithoutAnotherParseOption) {
    for (int m = 0; m < 8; ++m) EXPECT_EQ(PrefLinksForced(m & 1, m & 2, m & 4), m == 0) << m;
}

TEST(PrefFavorites, FillAddDelete) {
    test::TempDir dir;
    test::ScriptedHost host;
    PrefFavorites fav;
    fav.Fill(" /a/ ,,/b/,/A/, /c/");
    EXPECT_EQ(fav.entries(), (std::vector<std::string>{"/a/", "/b/", "/c/"}));

    EXPECT_TRUE(fav.Add(dir.path(), host));  // exists: no question
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(fav.Add(dir.path().substr(0, dir.path().size() - 1), host));  // listed

    const std::string missing = dir / "new/deep";
    host.answers.push_back(MsgResult::No);
    EXPECT_FALSE(fav.Add(missing, host));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "Direcotry\r\n" + missing + "/\r\ndoes not exists. Do you want to create it ?");
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(std::filesystem::exists(missing));
    host.answers.push_back(MsgResult::Yes);
    EXPECT_TRUE(fav.Add(missing, host));
    EXPECT_TRUE(std::filesystem::is_directory(missing));

    fav.Delete(1);
    fav.Delete(99);
    EXPECT_EQ(fav.Text(), "/a/,/c/," + dir.path() + "," + missing + "/");

    // Filling again keeps what was added and not stored.
    fav.Fill("/a/,/z/");
    EXPECT_EQ(fav.entries().back(), "/z/");
    EXPECT_EQ(fav.entries().size(), 5u);
}

// A form over the tables, standing in for the dialog's widgets.
struct TableForm : PreferencesForm {
    Preferences& p;
    std::map<std::string, PrefValue> controls;
    int fills = 0;
    explicit TableForm(Preferences& prefs) : p(prefs) {}
    void Fill() override {
        ++fills;
        for (PrefPage page : kPages)
            for (const PrefField& f : PrefPageFields(page))
                controls[f.control] = PrefFill(f, p.settings());
    }
    void Store() override {
        for (PrefPage page : kPages)
            for (const PrefField& f : PrefPageFields(page))
                if (auto m = PrefStore(f, controls[f.control], p.settings()))
                    p.host().message({*m, "tarvik"});
    }
};

struct RecordingEnv : PreferencesEnv {
    std::vector<std::string> calls;
    void zmDir_Build() override { calls.push_back("zmDir_Build"); }
    void zmRlist_Build() override { calls.push_back("zmRlist_Build"); }
    void TarvikNetReInit() override { calls.push_back("TarvikNetReInit"); }
    void Interface_Set() override { calls.push_back("Interface_Set"); }
};

class PreferencesButtons : public ::testing::Test {
  protected:
    void SetUp() override {
        store.Settings_Defaults(dir.path(), "tarvik");
        prefs.setForm(&form);
        prefs.load();
    }
    test::TempDir dir;
    test::ScriptedHost host;
    SettingsStore store;
    RecordingEnv env;
    Preferences prefs{store, host, env};
    TableForm form{prefs};
    bool written() const { return std::filesystem::exists(store.settingsFile()); }
};

TEST_F(PreferencesButtons, ApplyStoresWithoutWritingOkWrites) {
    form.controls["chkCfgNetSizeForce"].tick = true;
    EXPECT_FALSE(prefs.press(PrefButton::Apply));
    EXPECT_TRUE(store.values.netsizeforce);
    EXPECT_FALSE(written());
    EXPECT_EQ(env.calls,
              (std::vector<std::string>{"zmDir_Build", "zmRlist_Build", "Interface_Set"}));

    env.calls.clear();
    form.controls["txtCfgNetTimeout"].text = "1m";
    EXPECT_TRUE(prefs.press(PrefButton::Ok));
    EXPECT_TRUE(written());
    EXPECT_EQ(env.calls,
              (std::vector<std::string>{"zmDir_Build", "zmRlist_Build", "Interface_Set"}))
        << "the net engine is untouched while agent and proxy stay";
    SettingsStore reread;
    reread.Settings_Defaults(dir.path(), "tarvik");
    reread.Settings_Read(store.settingsFile());
    EXPECT_EQ(reread.values.nettimeout, 60000);
    EXPECT_TRUE(reread.values.netsizeforce);
}

// Apply and Ok tell the settings-changed notice once, after the pages stored
// and before the main window's menus are rebuilt; Reset and Cancel store
// nothing and tell nothing.
TEST_F(PreferencesButtons, AStoreTellsTheSettingsChangedNotice) {
    std::vector<std::string> told;
    SettingsNotice::Subscription s = store.changed.subscribe([&](const Settings& now) {
        told.push_back(now.savedir);
        env.calls.push_back("changed");
    });
    form.controls["cFavDir"].text = "/stored/";
    prefs.press(PrefButton::Apply);
    EXPECT_EQ(told, (std::vector<std::string>{"/stored/"}));
    EXPECT_EQ(env.calls, (std::vector<std::string>{"changed", "zmDir_Build", "zmRlist_Build",
                                                   "Interface_Set"}));
    prefs.press(PrefButton::Reset);
    prefs.press(PrefButton::Cancel);
    EXPECT_EQ(told.size(), 1u);
    prefs.press(PrefButton::Ok);
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(PreferencesButtons, CancelAndResetStoreNothing) {
    form.controls["chkConfirmClose"].tick = false;
    EXPECT_FALSE(prefs.press(PrefButton::Reset));
    EXPECT_TRUE(form.controls["chkConfirmClose"].tick) << "back to the setting";
    form.controls["chkConfirmClose"].tick = false;
    EXPECT_TRUE(prefs.press(PrefButton::Cancel));
    EXPECT_TRUE(store.values.confirmclose);
    EXPECT_FALSE(written());
    EXPECT_EQ(env.calls, (std::vector<std::string>{"Interface_Set", "Interface_Set"}));
}

TEST_F(PreferencesButtons, NetSettingsChangedReInitOnOkOnly) {
    prefs.agentEdited(store.values.user_agent);
    prefs.proxyOptionChosen(store.values.netProxyUse);
    EXPECT_FALSE(prefs.netChanged()) << "the same texts are no change";
    prefs.proxyEdited("p:1");
    EXPECT_TRUE(prefs.netChanged());
    prefs.press(PrefButton::Apply);
    EXPECT_EQ(std::count(env.calls.begin(), env.calls.end(), "TarvikNetReInit"), 0);
    prefs.press(PrefButton::Ok);
    EXPECT_EQ(std::count(env.calls.begin(), env.calls.end(), "TarvikNetReInit"), 1);
}

TEST_F(PreferencesButtons, AnOverflowKeepsTheOldValueAndSaysSo) {
    form.controls["txtCfgNetTimeout"].text = "99999999999";
    form.controls["txtCfgNetSizeMin"].text = "4k";
    prefs.press(PrefButton::Apply);
    EXPECT_EQ(host.texts(), (std::vector<std::string>{"Overflow in NetEngine Timeout"}));
    EXPECT_EQ(store.values.nettimeout, 30000);
    EXPECT_EQ(store.values.netsizemin, 4096) << "the other boxes still store";
    EXPECT_EQ(form.controls["txtCfgNetTimeout"].text, "30000") << "Fill shows the kept value";
}

}  // namespace
}  // namespace tv
