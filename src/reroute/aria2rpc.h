// aria2's JSON-RPC interface as the aria2 target and its measurements use it:
// requests with the secret as the first parameter ("token:" + secret, left
// out when there is no secret), one call or a system.multicall of many, and
// their answers read into result or aria2's error message. The secret goes
// only into request bodies, never into a text this class returns.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "reroute/jsonrpc.h"

namespace tv {

struct Aria2Answer {
    enum class Kind {
        NoAnswer,  // nothing came back, or not a JSON-RPC answer; `message` says why
        Error,     // aria2 answered with an error; `message` is aria2's
        Result,    // `result` holds the answer
    };
    Kind kind = Kind::NoAnswer;
    nlohmann::json result;
    int code = 0;
    std::string message;
    bool timedOut = false;  // NoAnswer: connected, but the answer did not come in time
    bool ok() const { return kind == Kind::Result; }
};

class Aria2Rpc {
  public:
    Aria2Rpc(RpcTransport& transport, std::string endpoint, std::string secret)
        : transport_(transport), endpoint_(std::move(endpoint)), secret_(std::move(secret)) {}

    // The params of a call: the token first (when there is a secret), then `rest`.
    nlohmann::json params(nlohmann::json rest = nlohmann::json::array()) const;
    // One call: method with params(rest).
    Aria2Answer call(const std::string& method, nlohmann::json rest, int timeoutMs);
    // One system.multicall of calls (method, rest); the result is an array with
    // one entry per call: [answer] or {"code": ..., "message": ...}.
    Aria2Answer multicall(const std::vector<std::pair<std::string, nlohmann::json>>& calls,
                          int timeoutMs);

    // The rest of an aria2.addUri for one address: [[address], options], the
    // options "referer" and "dir" when they are not empty.
    static nlohmann::json addUriArgs(const std::string& address, const std::string& referer,
                                     const std::string& dir);

    // The endpoint as it may be shown: without a user name or password.
    static std::string endpointForLog(const std::string& endpoint);
    const std::string& endpoint() const { return endpoint_; }

  private:
    Aria2Answer send(const nlohmann::json& request, int timeoutMs);

    RpcTransport& transport_;
    std::string endpoint_;
    std::string secret_;
};

// The text of an aria2 error entry ({"code":..., "message":...}) or of any
// other JSON value that is not a result.
std::string Aria2FaultText(const nlohmann::json& fault);

}  // namespace tv
