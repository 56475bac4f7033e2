// The main window's side of Re-Route as a target sees it, without widgets:
// the rows with the BASE, the address box as referer, aria2's folder from
// its own setting, a refusal in the window's log with the log shown, the
// automatic close without the quit question, and the line on the status bar
// and in the log that says how it ended.
#include "main/mainreroute.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "main/maincontroller.h"
#include "support/reroute_fakes.h"
#include "support/tempdir.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using nlohmann::json;

RpcReply answer(const json& result) {
    return RpcReply{true, 200, json{{"id", "tarvik"}, {"result", result}}.dump(), {}};
}

TEST(MainReRoute, TargetsGetTheWindowsRowsAddressAndFolderAndReportIntoItsLog) {
    UrlSchemesInit();
    test::TempDir dir;
    test::ScriptedHost host;
    test::RecordingRpc rpc;
    SettingsStore store;
    store.Settings_Defaults(dir.path(), "tarvik");
    store.values.confirmclose = true;
    store.values.ReRouteAutoClose = true;
    store.values.savedir = dir / "dl/";
    ReRoutePlatform platform;
    platform.rpc = &rpc;
    MainController c(host, store, platform);
    c.links().assign({"a.zip", "http://o/b.zip"});
    c.setAddress("http://h/dir/page.html");  // no BASE: the page's folder

    // aria2 answers its version, then takes every address.
    rpc.answer = [](const std::string& body) {
        const json req = json::parse(body);
        if (req["method"] != "system.multicall") return answer({{"version", "1.36.0"}});
        return answer(json::array({json::array({"1"}), json::array({"2"})}));
    };
    EXPECT_EQ(c.ReRouteList("aria2").last, kReRouteAllTaken);
    ASSERT_EQ(rpc.posts.size(), 2u);
    const json calls = json::parse(rpc.posts[1].second)["params"][0];
    // No "dir": the download folder is a path on this machine, aria2 keeps its own.
    const json options = {{"referer", "http://h/dir/page.html"}};
    EXPECT_EQ(calls[0]["params"], json::array({json::array({"http://h/dir/a.zip"}), options}));
    EXPECT_EQ(calls[1]["params"], json::array({json::array({"http://o/b.zip"}), options}));
    // Closed at once: the histories and the settings are written, nothing asked.
    EXPECT_TRUE(host.messages.empty()) << host.lastText();
    EXPECT_TRUE(std::filesystem::exists(store.settingsFile()));
    EXPECT_FALSE(c.closingWithoutConfirmation);
    EXPECT_EQ(c.statusBar().Caption(), "Re-Routed 2 links to aria2 (JSON-RPC)");
    EXPECT_EQ(c.log().text().rfind("Re-Routed 2 links to aria2 (JSON-RPC)", 0), 0u)
        << c.log().text();
    // A success does not bring back a log the user hid (the close unloaded it).
    c.log().load();
    c.log().ToggleLog();
    ASSERT_FALSE(c.log().LogVisible());
    c.ReRouteList("aria2");
    EXPECT_FALSE(c.log().LogVisible());

    // A refusal goes into the window's log, which shows itself.
    rpc.answer = [](const std::string&) {
        return RpcReply{
            true, 400, R"({"id":"tarvik","error":{"code":1,"message":"Unauthorized"}})", {}};
    };
    EXPECT_EQ(c.ReRouteList("aria2").last, kReRouteFailed);
    EXPECT_TRUE(c.log().LogVisible());
    EXPECT_NE(c.log().text().find("refused the list: Unauthorized"), std::string::npos);
    const std::string failed =
        "Re-Route to aria2 (JSON-RPC) failed: aria2 at "
        "http://127.0.0.1:6800/jsonrpc refused the list: Unauthorized";
    EXPECT_EQ(c.statusBar().Caption(), failed);
    EXPECT_EQ(c.log().text().rfind(failed, 0), 0u) << c.log().text();
}

TEST(MainReRoute, SeveralSelectedRowsGoAloneAndOneSelectedRowLeavesTheWholeList) {
    UrlSchemesInit();
    test::TempDir dir;
    test::ScriptedHost host;
    test::RecordingRpc rpc;
    SettingsStore store;
    store.Settings_Defaults(dir.path(), "tarvik");
    ReRoutePlatform platform;
    platform.rpc = &rpc;
    MainController c(host, store, platform);
    c.links().assign({"http://o/a", "http://o/b", "http://o/c"});
    rpc.answer = [](const std::string& body) {
        const json req = json::parse(body);
        if (req["method"] != "system.multicall") return answer({{"version", "1.36.0"}});
        json taken = json::array();
        for (std::size_t i = 0; i < req["params"][0].size(); ++i) taken.push_back({"1"});
        return answer(taken);
    };
    auto handed = [&] {
        rpc.posts.clear();
        c.ReRouteList("aria2");
        std::vector<std::string> out;
        if (rpc.posts.size() != 2) return out;
        const json calls = json::parse(rpc.posts[1].second)["params"][0];
        for (std::size_t i = 0; i < calls.size(); ++i)
            out.push_back(calls[i]["params"][0][0].get<std::string>());
        return out;
    };
    c.links().setSelection({2, 0}, 2);
    EXPECT_EQ(handed(), (std::vector<std::string>{"http://o/a", "http://o/c"}));
    c.links().select(1);
    EXPECT_EQ(handed(), (std::vector<std::string>{"http://o/a", "http://o/b", "http://o/c"}));
}

}  // namespace
}  // namespace tv
