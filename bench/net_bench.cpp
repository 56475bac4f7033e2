// Throughput of TvNetGet: a large body read into memory and into a file, and
// many small pages opened and read in one session. Two ways to run it:
//   net_bench once memory|file URL [OUTFILE]   one read, prints its time
//   net_bench once pages BASE COUNT            BASE + "p0000.html" ... in one session
//   net_bench [benchmark flags]                Google Benchmark over the
//                                              addresses in NET_BENCH_BIG_URL,
//                                              NET_BENCH_PAGES_BASE, NET_BENCH_PAGES
// bench/net_compare.sh serves the bodies from a loopback nginx and sets curl
// and wget beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/pagefetch.h"
#include "net/tvnetget.h"

namespace {

const char* const kAgent = "tarvik-bench";

std::string pageAddress(const std::string& base, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%04d.html", i);
    return base + name;
}

// One body into memory or into a file; the number of bytes, -1 on failure.
long long readOne(tv::TvNetGet& net, const std::string& url, const std::string& outFile) {
    net.setTimeout(30000);
    if (!net.NetUrlOpen(url, tv::PageRequestHeaders(kAgent))) return -1;
    net.DataFilename = outFile;
    bool ok = net.NetUrlRead(!outFile.empty(), -1);
    long long n = outFile.empty() ? static_cast<long long>(net.DataText.size()) : net.UrlSize();
    net.NetUrlClose();
    return ok ? n : -1;
}

// Every page of one session; the total of their bytes, -1 on failure.
long long readPages(tv::TvNetGet& net, const std::string& base, int count) {
    long long total = 0;
    for (int i = 0; i < count; ++i) {
        long long n = readOne(net, pageAddress(base, i), {});
        if (n < 0) return -1;
        total += n;
    }
    return total;
}

int runOnce(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: net_bench once memory|file URL [OUTFILE] | pages BASE COUNT\n");
        return 2;
    }
    std::string mode = argv[2];
    tv::TvNetGet net;
    net.NetInit(kAgent, 0, "");
    auto t0 = std::chrono::steady_clock::now();
    long long bytes = -1;
    if (mode == "memory") {
        bytes = readOne(net, argv[3], {});
    } else if (mode == "file") {
        bytes = readOne(net, argv[3], argc > 4 ? argv[4] : "/dev/null");
    } else if (mode == "pages") {
        bytes = readPages(net, argv[3], argc > 4 ? std::atoi(argv[4]) : 2000);
    }
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (bytes < 0) {
        std::fprintf(stderr, "net_bench: %s failed: %s\n", mode.c_str(), net.NetError().c_str());
        return 1;
    }
    std::printf("%s %lld bytes %.1f ms\n", mode.c_str(), bytes, ms);
    return 0;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void BM_BodyIntoMemory(benchmark::State& state) {
    std::string url = env("NET_BENCH_BIG_URL");
    if (url.empty()) return state.SkipWithError("NET_BENCH_BIG_URL not set");
    tv::TvNetGet net;
    net.NetInit(kAgent, 0, "");
    long long bytes = 0;
    for (auto _ : state) {
        long long n = readOne(net, url, {});
        if (n < 0) return state.SkipWithError(net.NetError().c_str());
        bytes += n;
    }
    state.SetBytesProcessed(bytes);
}

void BM_BodyIntoFile(benchmark::State& state) {
    std::string url = env("NET_BENCH_BIG_URL");
    std::string out = env("NET_BENCH_OUT_FILE");
    if (url.empty()) return state.SkipWithError("NET_BENCH_BIG_URL not set");
    if (out.empty()) out = "/dev/null";
    tv::TvNetGet net;
    net.NetInit(kAgent, 0, "");
    long long bytes = 0;
    for (auto _ : state) {
        long long n = readOne(net, url, out);
        if (n < 0) return state.SkipWithError(net.NetError().c_str());
        bytes += n;
    }
    state.SetBytesProcessed(bytes);
}

void BM_SmallPagesOneSession(benchmark::State& state) {
    std::string base = env("NET_BENCH_PAGES_BASE");
    int count = std::atoi(env("NET_BENCH_PAGES").c_str());
    if (base.empty() || count <= 0) return state.SkipWithError("NET_BENCH_PAGES_BASE not set");
    tv::TvNetGet net;
    net.NetInit(kAgent, 0, "");
    for (auto _ : state) {
        if (readPages(net, base, count) < 0) return state.SkipWithError(net.NetError().c_str());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_BodyIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BodyIntoFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SmallPagesOneSession)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "once") == 0) return runOnce(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
