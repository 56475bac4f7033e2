// Tests of the aria2 target against a recording JSON-RPC transport: the exact
// requests (token, addUri arguments, multicalls of at most 1,000), the probe,
// the reading of aria2's answers and errors, and that the secret never
// reaches a log line or a message.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

#include "core/settings.h"
#include "reroute/aria2rpc.h"
#include "reroute/jsonrpc.h"
#include "reroute/reroute.h"
#include "support/net_support.h"
#include "support/reroute_fakes.h"
#include "url/tarvik_url.h"

namespace tv {
namespace {

using nlohmann::json;

// Holds characters that a careless encoding would change, so the exact comparisons below would
// notice it. The leak checks look for the first four letters, which escaping leaves as they are.
const char kSecret[] = "s3cr=t 'x'";

struct Rig {
    test::ScriptedHost host;
    Settings settings;
    test::TestEnv env;
    test::RecordingRpc rpc;
    ReRoute r{host, settings, env, platform()};

    Rig() {
        UrlSchemesInit();
        settings.ReRoute_Aria2Rpc = "http://user:pw@127.0.0.1:6800/jsonrpc";
        settings.ReRoute_Aria2Secret = kSecret;
        env.rows = {"http://h/a.zip", "b.zip"};
        env.baseText = "http://base.dom/dir/";
        env.page = "http://page.dom/p/index.html";
        env.folder = "/dl/";
        settings.ReRoute_Aria2Dir = "/srv/aria2/";
        // aria2's answers: a version, and a gid for every addUri.
        rpc.answer = [](const std::string& body) {
            json req = json::parse(body);
            json res;
            if (req["method"] == "system.multicall") {
                res = json::array();
                for (std::size_t i = 0; i < req["params"][0].size(); ++i)
                    res.push_back(json::array({"gid" + std::to_string(i)}));
            } else {
                res = {{"version", "1.36.0"}};
            }
            return RpcReply{true, 200, json{{"id", "tarvik"}, {"result", res}}.dump(), {}};
        };
    }
    ReRoutePlatform platform() {
        ReRoutePlatform p;
        p.rpc = &rpc;
        return p;
    }
    json body(std::size_t i) const { return json::parse(rpc.posts.at(i).second); }
    // Nothing the user can see holds the secret.
    void expectSecretHidden() const {
        for (const std::string& line : env.log)
            EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
        for (const std::string& text : host.texts())
            EXPECT_EQ(text.find("s3cr"), std::string::npos) << text;
    }
};

TEST(Aria2, HandsTheListOverInOneMulticallWithTokenRefererAndFolder) {
    Rig g;
    ReRouteListResult res = g.r.ReRouteList("aria2");
    EXPECT_EQ(res.last, 2);
    EXPECT_EQ(res.calls, 1u);
    ASSERT_EQ(g.rpc.posts.size(), 2u);
    for (const auto& [url, body] : g.rpc.posts)
        EXPECT_EQ(url, "http://user:pw@127.0.0.1:6800/jsonrpc");
    EXPECT_EQ(g.body(0), json::parse(R"({"jsonrpc":"2.0","id":"tarvik","method":"aria2.getVersion",
                                         "params":["token:s3cr=t 'x'"]})"));
    EXPECT_EQ(g.body(1), json::parse(R"({"jsonrpc":"2.0","id":"tarvik","method":"system.multicall",
        "params":[[
          {"methodName":"aria2.addUri","params":["token:s3cr=t 'x'",["http://h/a.zip"],
            {"referer":"http://page.dom/p/index.html","dir":"/srv/aria2"}]},
          {"methodName":"aria2.addUri","params":["token:s3cr=t 'x'",["http://base.dom/dir/b.zip"],
            {"referer":"http://page.dom/p/index.html","dir":"/srv/aria2"}]}]]})"));
    EXPECT_TRUE(g.env.log.empty());
}

// aria2 may run on another machine: its folder is ReRoute_Aria2Dir, never
// this machine's download folder, and empty leaves aria2's own --dir.
TEST(Aria2, TheFolderIsTheSettingWithoutItsTrailingSlash) {
    const struct {
        const char* setting;
        json options;
    } cases[] = {
        {"", json::object()},
        {"/srv/aria2", {{"dir", "/srv/aria2"}}},
        {"/srv/aria2//", {{"dir", "/srv/aria2"}}},
        {"/", {{"dir", "/"}}},
    };
    for (const auto& k : cases) {
        Rig g;
        g.env.page.clear();
        g.settings.ReRoute_Aria2Dir = k.setting;
        g.r.ReRouteList("aria2");
        ASSERT_EQ(g.rpc.posts.size(), 2u) << k.setting;
        EXPECT_EQ(g.body(1)["params"][0][0]["params"][2], k.options) << k.setting;
    }
}

TEST(Aria2, WithoutSecretOrRefererTheirParametersAreLeftOut) {
    Rig g;
    g.settings.ReRoute_Aria2Secret.clear();
    g.env.page.clear();
    g.settings.ReRoute_Aria2Dir.clear();
    g.env.rows = {"http://h/a.zip"};
    g.r.ReRouteList("aria2");
    EXPECT_EQ(g.body(0)["params"], json::array());
    EXPECT_EQ(g.body(1)["params"][0][0]["params"], json::parse(R"([["http://h/a.zip"],{}])"));
}

// 2,500 rows make batches of 1,000, 1,000 and 500. With the version request in front that is four
// posts.
TEST(Aria2, AtMostAThousandAddressesPerMulticall) {
    Rig g;
    g.env.rows.clear();
    for (int i = 0; i < 2500; ++i) g.env.rows.push_back("http://h/" + std::to_string(i));
    EXPECT_EQ(g.r.ReRouteList("aria2").last, 2);
    ASSERT_EQ(g.rpc.posts.size(), 4u);
    EXPECT_EQ(g.body(1)["params"][0].size(), 1000u);
    EXPECT_EQ(g.body(2)["params"][0].size(), 1000u);
    EXPECT_EQ(g.body(3)["params"][0].size(), 500u);
    // Entry 499 of the third batch is row 2,499, which shows that no row is lost or repeated
    // between batches. The addresses are parameter 1 because the token is parameter 0.
    EXPECT_EQ(g.body(3)["params"][0][499]["params"][1][0], "http://h/2499");
}

// The probe runs at every start, to whatever listens on the configured port:
// it asks system.listMethods, which needs no secret, and sends none.
TEST(Aria2, ProbeAsksWithoutTheSecretWithinTwoSeconds) {
    Rig g;
    EXPECT_EQ(g.r.probe("aria2"), 1);
    EXPECT_EQ(g.rpc.timeouts, (std::vector<int>{2000}));
    EXPECT_EQ(g.body(0), json::parse(R"({"jsonrpc":"2.0","id":"tarvik",
                                         "method":"system.listMethods","params":[]})"));
    // An answer that is an error still shows something aria2-like is there.
    g.rpc.answer = [](const std::string&) {
        return RpcReply{
            true, 400, R"({"id":"tarvik","error":{"code":1,"message":"Unauthorized"}})", {}};
    };
    EXPECT_EQ(g.r.probe("aria2"), 1);
    g.rpc.answer = nullptr;  // no answer at all
    EXPECT_EQ(g.r.probe("aria2"), 0);
    EXPECT_EQ(g.rpc.posts.size(), 3u);  // a refused connection is not asked twice
    EXPECT_EQ(
        g.r.probeDetail(),
        "no answer from http://127.0.0.1:6800/jsonrpc within 2 s: Couldn't connect to server");
    for (const auto& [url, body] : g.rpc.posts) EXPECT_EQ(body.find("s3cr"), std::string::npos);
    EXPECT_TRUE(g.host.messages.empty());
    EXPECT_TRUE(g.env.log.empty());
}

// Another user's program on aria2's port, over real loopback: the probes of
// a start never carry the secret to it; only a hand-over does.
TEST(Aria2, AListenerOnThePortLearnsTheSecretOnlyFromAHandOver) {
    nettest::Watchdog watchdog{std::chrono::seconds(30)};
    nettest::HttpServer server;
    std::mutex m;
    std::vector<std::string> bodies;
    server.srv.Post("/jsonrpc", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(m);
            bodies.push_back(req.body);
        }
        res.set_content(R"({"id":"tarvik","error":{"code":1,"message":"Unauthorized"}})",
                        "application/json");
    });
    server.start();
    test::ScriptedHost host;
    Settings settings;
    settings.ReRoute_Aria2Rpc = server.url("/jsonrpc");
    settings.ReRoute_Aria2Secret = kSecret;
    test::TestEnv env;
    env.rows = {"http://h/a.zip"};
    CurlRpcTransport transport;
    ReRoutePlatform platform;
    platform.rpc = &transport;
    ReRoute r{host, settings, env, platform};
    for (int start = 0; start < 3; ++start) EXPECT_EQ(r.probe("aria2"), 1);
    {
        std::lock_guard<std::mutex> lock(m);
        ASSERT_EQ(bodies.size(), 3u);
        for (const std::string& b : bodies) EXPECT_EQ(b.find("s3cr"), std::string::npos) << b;
    }
    r.ReRouteList("aria2");
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(json::parse(bodies[3])["params"][0], std::string("token:") + kSecret);
}

// posts tells how far the hand-over came: 1 when the version request already failed, 2 when the
// list was sent. A message is shown only if no JSON-RPC server answered; refusals go to the log
// alone.
TEST(Aria2, AnswersThatStopTheHandOverAreLoggedWithAriasMessage) {
    struct Case {
        const char* name;
        std::function<RpcReply(const std::string&)> answer;
        std::vector<std::string> log;  // newest first
        std::vector<std::string> messages;
        std::size_t posts;
    };
    // Lets the version check pass and gives the next request to the case's own function. That
    // function is captured by value because the returned lambda outlives the parameter.
    auto versionThen = [](std::function<RpcReply(const json&)> multicall) {
        return [multicall](const std::string& body) {
            json req = json::parse(body);
            if (req["method"] == "aria2.getVersion")
                return RpcReply{true, 200, R"({"id":"tarvik","result":{"version":"1"}})", {}};
            return multicall(req);
        };
    };
    const Case cases[] = {
        {"no aria2 there",
         nullptr,
         {"Error: aria2 does not answer at http://127.0.0.1:6800/jsonrpc: Couldn't connect to "
          "server"},
         {"aria2 (JSON-RPC) not installed / found, can't add"},
         1},
        {"a wrong secret",
         [](const std::string&) {
             return RpcReply{
                 true, 400, R"({"id":"tarvik","error":{"code":1,"message":"Unauthorized"}})", {}};
         },
         {"Error: aria2 at http://127.0.0.1:6800/jsonrpc refused the list: Unauthorized"},
         {},
         1},
        {"not a JSON-RPC server",
         [](const std::string&) {
             // A reply did arrive, but it isn't JSON, so it is treated like an absent aria2 and
             // the log adds the HTTP status.
             return RpcReply{true, 404, "<html>nope</html>", {}};
         },
         {"Error: aria2 does not answer at http://127.0.0.1:6800/jsonrpc: not a JSON-RPC answer "
          "(HTTP status 404)"},
         {"aria2 (JSON-RPC) not installed / found, can't add"},
         1},
        {"one address refused",
         versionThen([](const json&) {
             // Entries are matched to rows by position. The first is a success and the second an
             // error object, so the log names the second row, b.zip.
             return RpcReply{true,
                             200,
                             R"({"id":"tarvik","result":[["g1"],
                                 {"code":1,"message":"No URI to download."}]})",
                             {}};
         }),
         {"Error: aria2 did not take the address: No URI to download. - Url: "
          "http://base.dom/dir/b.zip"},
         {},
         2},
        {"the multicall itself refused",
         versionThen([](const json&) {
             // An error in place of the whole result belongs to no single row, so the log line
             // names the server and no address.
             return RpcReply{
                 true, 400, R"({"id":"tarvik","error":{"code":1,"message":"Bad request"}})", {}};
         }),
         {"Error: aria2 at http://127.0.0.1:6800/jsonrpc refused the list: Bad request"},
         {},
         2},
        {"fewer answers than calls",
         versionThen([](const json&) {
             // One entry for two calls: the row without an answer must be reported as not taken,
             // not assumed to have gone well.
             return RpcReply{true, 200, R"({"id":"tarvik","result":[["g1"]]})", {}};
         }),
         {"Error: aria2 did not take the address: no answer for this address - Url: "
          "http://base.dom/dir/b.zip"},
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig g;
        // Closing is switched on so that the count of zero closes below means something: after a
        // failure the list has to stay open.
        g.settings.ReRouteAutoClose = true;
        g.rpc.answer = c.answer;
        ReRouteListResult res = g.r.ReRouteList("aria2");
        EXPECT_EQ(res.last, 0);
        EXPECT_FALSE(res.everyRowTaken);
        EXPECT_EQ(g.env.closes, 0);
        EXPECT_EQ(g.env.log, c.log);
        EXPECT_EQ(g.host.texts(), c.messages);
        EXPECT_EQ(g.rpc.posts.size(), c.posts);
        g.expectSecretHidden();
    }
}

// Of 1,500 rows the first thousand are sent and row 3 is refused. That one error gives the whole
// hand-over the result 0, although the other 999 rows were accepted.
TEST(Aria2, ARefusedBatchStopsTheRest) {
    Rig g;
    g.env.rows.clear();
    for (int i = 0; i < 1500; ++i) g.env.rows.push_back("http://h/" + std::to_string(i));
    g.rpc.answer = [](const std::string& body) {
        json req = json::parse(body);
        json res = json::array();
        // The version request needs an object as result, so it replaces the array. The loop below
        // tests the method first and so never appends to that object.
        if (req["method"] == "aria2.getVersion") res = {{"version", "1"}};
        for (std::size_t i = 0; req["method"] == "system.multicall" && i < req["params"][0].size();
             ++i)
            res.push_back(i == 3 ? json{{"code", 1}, {"message", "x"}} : json::array({"g"}));
        return RpcReply{true, 200, json{{"result", res}}.dump(), {}};
    };
    EXPECT_EQ(g.r.ReRouteList("aria2").last, 0);
    EXPECT_EQ(g.rpc.posts.size(), 2u);  // the second thousand was never sent
    EXPECT_EQ(
        g.env.log,
        (std::vector<std::string>{"Error: aria2 did not take the address: x - Url: http://h/3"}));
}

// The user part ends at the last "@" before the path: "a@b@host" becomes "host", while the "@" in
// the query stays. Text without a scheme comes back unchanged.
TEST(Aria2Rpc, TheEndpointIsShownWithoutItsCredentials) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://u:p@host:6800/jsonrpc", "http://host:6800/jsonrpc"},
        {"http://host:6800/jsonrpc", "http://host:6800/jsonrpc"},
        {"https://a@b@host/x?y@z", "https://host/x?y@z"},
        {"host:6800", "host:6800"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Aria2Rpc::endpointForLog(in), out);
}

}  // namespace
}  // namespace tv
