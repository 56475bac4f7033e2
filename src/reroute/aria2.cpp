// aria2 over its JSON-RPC interface: the whole list in system.multicall
// requests of at most 1,000 aria2.addUri calls each, every address with the
// referer and, when ReRoute_Aria2Dir names one, the folder. The download
// folder of this machine is not sent: aria2 may run on another one. The
// secret travels only as the token of each call; no log line or message ever
// holds it.
#include "reroute/adapter.h"

#include <algorithm>

#include "core/settings.h"
#include "reroute/aria2rpc.h"

namespace tv {

namespace {

const char kName[] = "aria2 (JSON-RPC)";
constexpr int kProbeMs = 2000;
constexpr std::size_t kCallsPerRequest = 1000;

Aria2Rpc rpcOf(ReRoute& r) {
    return Aria2Rpc(*r.platform().rpc, r.settings().ReRoute_Aria2Rpc,
                    r.settings().ReRoute_Aria2Secret);
}

// aria2's `dir` option: empty leaves aria2's own --dir; trailing slashes go,
// since aria2 puts its own between the folder and the file name.
std::string dirOption(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The network time-out of the settings, bounded: a hand-over always ends.
int handOverTimeoutMs(const Settings& s) {
    return s.nettimeout > 0 ? std::max(s.nettimeout, kProbeMs) : 30000;
}

class Aria2 : public ReRouteAdapter {
  public:
    // aria2 is there when it answers system.listMethods within 2 s, with a
    // result or an error. That call needs no secret, so the probe sends none:
    // whatever listens on the configured port (another user's program, once
    // aria2 has gone) never learns it. The secret goes only with a hand-over.
    int probe(ReRoute& r) const override {
        Aria2Rpc open(*r.platform().rpc, r.settings().ReRoute_Aria2Rpc, {});
        Aria2Answer a = open.call("system.listMethods", nlohmann::json::array(), kProbeMs);
        if (a.kind != Aria2Answer::Kind::NoAnswer) return 1;
        r.setProbeDetail("no answer from " + Aria2Rpc::endpointForLog(open.endpoint()) +
                         " within 2 s: " + a.message);
        return 0;
    }

    int handOver(ReRoute& r, const std::string&, const std::string& referer) const override {
        HandOverList list = CollectFullAddresses(r, "aria2");
        if (list.addresses.empty()) return list.complete ? 2 : 0;
        Aria2Rpc rpc = rpcOf(r);
        const int timeoutMs = handOverTimeoutMs(r.settings());
        const std::string where = Aria2Rpc::endpointForLog(rpc.endpoint());

        // One call first: it tells an absent aria2 and a wrong secret apart
        // from addresses that aria2 refuses one by one.
        Aria2Answer check = rpc.call("aria2.getVersion", nlohmann::json::array(), timeoutMs);
        if (check.kind == Aria2Answer::Kind::NoAnswer) {
            r.logError("Error: aria2 does not answer at " + where + ": " + check.message);
            r.message(std::string(kName) + " not installed / found, can't add");
            return 0;
        }
        if (check.kind == Aria2Answer::Kind::Error) {
            r.logError("Error: aria2 at " + where + " refused the list: " + check.message);
            return 0;
        }

        const std::string ref = EscapeForHandOver(referer);
        const std::string dir = dirOption(r.settings().ReRoute_Aria2Dir);
        for (const std::vector<std::string>& run :
             SplitIntoRuns(list.addresses, kCallsPerRequest, static_cast<std::size_t>(-1))) {
            std::vector<std::pair<std::string, nlohmann::json>> calls;
            calls.reserve(run.size());
            for (const std::string& a : run)
                calls.emplace_back("aria2.addUri", Aria2Rpc::addUriArgs(a, ref, dir));
            Aria2Answer answer = rpc.multicall(calls, timeoutMs);
            if (!answer.ok()) {
                r.logError("Error: aria2 at " + where + " refused the list: " + answer.message);
                return 0;
            }
            const nlohmann::json& results = answer.result;
            bool refused = false;
            for (std::size_t k = 0; k < run.size(); ++k) {
                const bool taken = results.is_array() && k < results.size() &&
                                   results[k].is_array() && !results[k].empty();
                if (taken) continue;
                refused = true;
                std::string why = results.is_array() && k < results.size()
                                      ? Aria2FaultText(results[k])
                                      : "no answer for this address";
                r.logError("Error: aria2 did not take the address: " + why + " - Url: " + run[k]);
            }
            if (refused) return 0;
        }
        return list.complete ? 2 : 0;
    }
};

}  // namespace

const ReRouteAdapter& Aria2Adapter() {
    static const Aria2 a;
    return a;
}

}  // namespace tv
