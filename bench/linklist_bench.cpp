// Benchmarks of the link list's de-duplicating add: a million distinct links
// of realistic length into an empty list, a million with half of them
// duplicates (differing in case, as pages repeat links), and the one-off index
// rebuild that the first lookup after a removal pays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/strutil.h"
#include "url/linklist.h"

namespace {

constexpr std::size_t kLinks = 1000000;

// Addresses of 40 to 80 bytes: a few dozen hosts, nested folders, file names
// and sometimes a query, as a big crawl produces them.
std::string makeLink(std::size_t i, std::mt19937& rng) {
    static const char* const kHosts[] = {"www.example-site.com", "cdn.images-host.net",
                                         "files.archive-mirror.org", "static.shop.de",
                                         "media.portal.co.uk"};
    static const char* const kExt[] = {".html", ".jpg", ".png", ".zip", ".pdf", ".php"};
    std::string s = "http://";
    s += kHosts[i % 5];
    s += "/dir" + std::to_string(rng() % 100) + "/sub" + std::to_string(rng() % 50) + "/file";
    s += std::to_string(i);
    s += kExt[rng() % 6];
    if (rng() % 3 == 0) s += "?id=" + std::to_string(rng() % 100000);
    while (s.size() < 40) s += "x";
    return s;
}

const std::vector<std::string>& distinctLinks() {
    static const std::vector<std::string> links = [] {
        std::mt19937 rng(1);
        std::vector<std::string> v;
        v.reserve(kLinks);
        for (std::size_t i = 0; i < kLinks; ++i) v.push_back(makeLink(i, rng));
        return v;
    }();
    return links;
}

// Half a million links, each twice, the second time in upper case, shuffled.
const std::vector<std::string>& halfDuplicates() {
    static const std::vector<std::string> links = [] {
        const auto& d = distinctLinks();
        std::vector<std::string> v;
        v.reserve(kLinks);
        for (std::size_t i = 0; i < kLinks / 2; ++i) {
            v.push_back(d[i]);
            std::string upper = d[i];
            for (char& c : upper) c = tv::asciiUpper(c);
            v.push_back(std::move(upper));
        }
        std::mt19937 rng(2);
        std::shuffle(v.begin(), v.end(), rng);
        // Copied so the texts lie in memory in the order they are added, as
        // a parse allocates them; the shuffle alone would leave them scattered.
        return std::vector<std::string>(v.begin(), v.end());
    }();
    return links;
}

void addAll(benchmark::State& state, const std::vector<std::string>& links) {
    std::size_t rows = 0;
    for (auto _ : state) {
        auto list = std::make_unique<tv::LinkList>();
        for (const std::string& l : links) tv::List_AddUnique(l, *list);
        rows = list->size();
        state.PauseTiming();
        list.reset();  // freeing a million strings is not the add's cost
        state.ResumeTiming();
    }
    std::size_t bytes = 0;
    for (const std::string& l : links) bytes += l.size();
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["avg_bytes"] = static_cast<double>(bytes) / static_cast<double>(links.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(links.size()));
}

void BM_AddUnique_1M_Distinct(benchmark::State& state) {
    addAll(state, distinctLinks());
}
void BM_AddUnique_1M_HalfDuplicates(benchmark::State& state) {
    addAll(state, halfDuplicates());
}

void BM_RebuildAfterRemove_1M(benchmark::State& state) {
    tv::LinkList list;
    for (const std::string& l : distinctLinks()) list.append(l);
    for (auto _ : state) {
        state.PauseTiming();
        list.remove(list.size() - 1);
        list.append(distinctLinks().back());
        state.ResumeTiming();
        benchmark::DoNotOptimize(tv::List_Contains(list, "http://nowhere/"));
    }
}

BENCHMARK(BM_AddUnique_1M_Distinct)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AddUnique_1M_HalfDuplicates)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RebuildAfterRemove_1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
