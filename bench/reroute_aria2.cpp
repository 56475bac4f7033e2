// One measured hand-over of N addresses to an aria2 that bench/reroute_compare.sh
// started on loopback (paused, so nothing is fetched):
//   reroute  ReRouteList("aria2"), the program's own way (system.multicall)
//   naive    one aria2.addUri request per address on the same kind of
//            kept-alive connection
// The time runs from the first request until aria2.getGlobalStat counts
// every address as waiting or active. Prints one line:
//   MODE handover_seconds listed_seconds listed_count
//
//   reroute_aria2 MODE ENDPOINT SECRET COUNT ADDRESS_PREFIX FOLDER
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/settings.h"
#include "reroute/aria2rpc.h"
#include "reroute/jsonrpc.h"
#include "reroute/reroute.h"
#include "url/tarvik_url.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The rows as the link list would hold them after a Get of the page.
class BenchEnv : public tv::ReRouteEnv {
  public:
    BenchEnv(std::vector<std::string> rows, std::string page, std::string folder)
        : rows_(std::move(rows)), page_(std::move(page)), folder_(std::move(folder)) {}
    std::size_t entryCount() const override { return rows_.size(); }
    std::string entry(std::size_t i) const override { return rows_[i]; }
    std::string base() const override { return tv::UrlBase(page_); }
    std::string pageAddress() const override { return page_; }
    std::string downloadFolder() const override { return folder_; }
    void addMessage(const std::string& text, bool) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        ++messages;
    }
    int messages = 0;

  private:
    std::vector<std::string> rows_;
    std::string page_, folder_;
};

long listed(tv::Aria2Rpc& rpc) {
    tv::Aria2Answer a = rpc.call("aria2.getGlobalStat", nlohmann::json::array(), 10000);
    if (!a.ok()) return -1;
    return std::stol(a.result["numWaiting"].get<std::string>()) +
           std::stol(a.result["numActive"].get<std::string>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: reroute_aria2 reroute|naive ENDPOINT SECRET COUNT PREFIX FOLDER\n");
        return 2;
    }
    const std::string mode = argv[1], endpoint = argv[2], secret = argv[3];
    const long count = std::atol(argv[4]);
    const std::string prefix = argv[5], folder = argv[6];
    tv::UrlSchemesInit();

    // Relative rows, as a page's links are: the BASE goes in front of each.
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%05ld.bin", i);
        rows.emplace_back(name);
    }
    const std::string page = prefix + "index.html";

    tv::CurlRpcTransport statTransport;
    tv::Aria2Rpc stat(statTransport, endpoint, secret);
    if (listed(stat) != 0) {
        std::fprintf(stderr, "aria2 at %s is not empty or does not answer\n", endpoint.c_str());
        return 2;
    }

    Clock::time_point t0 = Clock::now(), t1;
    if (mode == "reroute") {
        tv::HeadlessHost host;
        tv::Settings settings;
        settings.ReRoute_Aria2Rpc = endpoint;
        settings.ReRoute_Aria2Secret = secret;
        BenchEnv env(rows, page, folder);
        tv::ReRoute r(host, settings, env);
        tv::ReRouteListResult res = r.ReRouteList("aria2");
        t1 = Clock::now();
        if (!res.everyRowTaken || env.messages) {
            std::fprintf(stderr, "the Re-Route did not hand over every row\n");
            return 1;
        }
    } else if (mode == "naive") {
        tv::CurlRpcTransport transport;
        tv::Aria2Rpc rpc(transport, endpoint, secret);
        const std::string base = tv::UrlBase(page);
        for (const std::string& row : rows) {
            tv::Aria2Answer a =
                rpc.call("aria2.addUri", tv::Aria2Rpc::addUriArgs(base + row, page, folder), 10000);
            if (!a.ok()) {
                std::fprintf(stderr, "aria2.addUri failed: %s\n", a.message.c_str());
                return 1;
            }
        }
        t1 = Clock::now();
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }

    // Bounded: aria2 answered every request, so the count is there at once.
    long n = -1;
    for (int i = 0; i < 1000 && (n = listed(stat)) < count; ++i) {
    }
    Clock::time_point t2 = Clock::now();
    std::printf("%s %.4f %.4f %ld\n", mode.c_str(), seconds(t0, t1), seconds(t0, t2), n);
    return n == count ? 0 : 1;
}
