// Request bodies for aria2 and the reading of its answers.
#include "reroute/aria2rpc.h"

namespace tv {

using nlohmann::json;

// Builds JSON-RPC requests, posts them through the transport and sorts each reply into no answer,
// error or result. Single calls and multicalls both add the secret through params and end in send,
// where the reply is parsed. The argument lists from addUriArgs therefore carry no token; it is
// added when the request is built.
json Aria2Rpc::params(json rest) const {
    json p = json::array();
    if (!secret_.empty()) p.push_back("token:" + secret_);
    if (rest.is_array()) {
        for (json& v : rest) p.push_back(std::move(v));
    }
    return p;
}

Aria2Answer Aria2Rpc::call(const std::string& method, json rest, int timeoutMs) {
    json request = {{"jsonrpc", "2.0"},
                    {"id", "tarvik"},
                    {"method", method},
                    {"params", params(std::move(rest))}};
    return send(request, timeoutMs);
}

Aria2Answer Aria2Rpc::multicall(const std::vector<std::pair<std::string, json>>& calls,
                                int timeoutMs) {
    json list = json::array();
    for (const auto& [method, rest] : calls)
        list.push_back({{"methodName", method}, {"params", params(rest)}});
    // system.multicall takes a single parameter, the array of calls, hence the second array around
    // the list.
    json request = {{"jsonrpc", "2.0"},
                    {"id", "tarvik"},
                    {"method", "system.multicall"},
                    {"params", json::array({std::move(list)})}};
    return send(request, timeoutMs);
}

json Aria2Rpc::addUriArgs(const std::string& address, const std::string& referer,
                          const std::string& dir) {
    json options = json::object();
    if (!referer.empty()) options["referer"] = referer;
    if (!dir.empty()) options["dir"] = dir;
    // aria2 reads the inner array as alternative sources of one download, so separate downloads
    // need separate calls.
    return json::array({json::array({address}), std::move(options)});
}

std::string Aria2Rpc::endpointForLog(const std::string& endpoint) {
    std::size_t scheme = endpoint.find("://");
    std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t end = endpoint.find_first_of("/?#", start);
    std::size_t at = endpoint.rfind('@', end == std::string::npos ? endpoint.size() : end);
    if (at == std::string::npos || at < start) return endpoint;
    return endpoint.substr(0, start) + endpoint.substr(at + 1);
}

std::string Aria2FaultText(const json& fault) {
    if (fault.is_object() && fault.contains("message") && fault["message"].is_string())
        return fault["message"].get<std::string>();
    return "unexpected answer " + fault.dump(-1, ' ', false, json::error_handler_t::replace);
}

Aria2Answer Aria2Rpc::send(const json& request, int timeoutMs) {
    Aria2Answer a;
    // Texts that are not UTF-8 are replaced rather than thrown on; the callers
    // escape addresses beforehand, so only a broken secret could be hit.
    RpcReply reply = transport_.post(
        endpoint_, request.dump(-1, ' ', false, json::error_handler_t::replace), timeoutMs);
    // The early returns leave kind at its default, NoAnswer.
    if (!reply.answered) {
        a.message = reply.error;
        a.timedOut = reply.timedOut;
        return a;
    }
    // With exceptions turned off, malformed text gives a discarded value, tested next.
    json answer = json::parse(reply.body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        a.message = "not a JSON-RPC answer (HTTP status " + std::to_string(reply.status) + ")";
        return a;
    }
    // The body decides, not the HTTP status, so an error sent with a failing status still keeps
    // aria2's own message.
    if (answer.contains("error")) {
        const json& e = answer["error"];
        a.kind = Aria2Answer::Kind::Error;
        if (e.is_object() && e.contains("code") && e["code"].is_number_integer())
            a.code = e["code"].get<int>();
        a.message = Aria2FaultText(e);
        return a;
    }
    if (!answer.contains("result")) {
        a.message = "not a JSON-RPC answer (HTTP status " + std::to_string(reply.status) + ")";
        return a;
    }
    a.kind = Aria2Answer::Kind::Result;
    a.result = std::move(answer["result"]);
    return a;
}

}  // namespace tv
