// Speed of the link scanner over a large page (all four modes, MB/s, with the
// number of host yields per scan) and of the substring search alone (GB/s).
// The page is the one bench/gen_page.py writes when TARVIK_BENCH_PAGE names
// it; otherwise a page of the same make is generated here, so the benchmark
// runs without Python.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/strutil.h"
#include "core/textsearch.h"
#include "tools/statusbar.h"
#include "url/scanner.h"

namespace {

// The same mix as gen_page.py: anchors in several spellings, images,
// backgrounds, plain-text links and filler markup.
std::string generatePage(std::size_t target) {
    static const char* const kWords[] = {"lorem", "ipsum",      "dolor", "sit",    "amet",
                                         "sed",   "do",         "ut",    "labore", "magna",
                                         "elit",  "adipiscing", "et",    "aliqua", "tempor"};
    // The fixed seed makes the page the same on each run with a given standard library, so results
    // can be compared between runs. Each draw moves the sequence on, so adding or removing one
    // changes everything generated after it.
    std::mt19937 rng(20240601);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    std::string page =
        "<html><head><title>bench</title>\n<link rel=stylesheet href=\"/s.css\">\n"
        "</head>\n<body>\n<ul>\n";
    // The loop stops after the first row that reaches the target, so the page ends slightly above
    // it; the extra 4096 bytes hold that last row and the closing tags without another allocation.
    page.reserve(target + 4096);
    for (std::size_t n = 0; page.size() < target; ++n) {
        const std::string id = std::to_string(n);
        // Six rows in ten (last digit 0 to 5) take the default form and the other four forms get
        // one each: n = 27 gives 7, the upper-case tag with unquoted attributes.
        switch (n % 10) {
            case 6:
                page += "<li><a class='nav' href='/list.php?id=" + id + "&amp;sort=asc'>Item " +
                        id + "</a></li>\n";
                break;
            case 7:
                page += "<li><A HREF=/files/f" + id + ".zip target=_blank>F</A></li>\n";
                break;
            case 8:
                page += "<li><a\thref = \"http://host" + std::to_string(n % 31) +
                        ".example.com/d/" + id + ".html\">x</a></li>\n";
                break;
            case 9:
                page += "<li><a href=\"https://cdn.example.org/a/" + id +
                        "/doc.pdf\" rel=\"nofollow\">d</a></li>\n";
                break;
            default:
                // The section repeats while the page number does not, so each address is distinct:
                // n = 123 gives "/section23/page123.html".
                page += "<li><a href=\"/section" + std::to_string(n % 50) + "/page" + id +
                        ".html\">Page " + id + "</a></li>\n";
        }
        // One draw decides between both extras, so a row gets an image (a quarter of rows), a
        // background cell (one in twenty) or neither, but not both.
        double r = uni(rng);
        if (r < 0.25)
            page += "<img src=\"/images/p" + id + ".jpg\" alt=\"\">\n";
        else if (r < 0.30)
            page += "<td background=\"/bg/t" + std::to_string(n % 13) + ".gif\">\n";
        // A second draw, independent of the first. Its two ranges lie at opposite ends, so a row
        // never has both the plain-text links and the filler.
        r = uni(rng);
        if (r < 0.15)
            page += "<p>http://mirror" + std::to_string(n % 97) + ".example.net/files/f" + id +
                    ".zip, or ftp://ftp.example.org/pub/" + id + ".tar.gz and hxxp://obf.example/" +
                    id + "</p>\n";
        if (r > 0.85) {
            page += "<div class=\"c" + std::to_string(n % 7) + "\"><span>";
            // The remainder is 0 to 4, which gives two to six words.
            const int words = 2 + static_cast<int>(rng() % 5);
            for (int w = 0; w < words; ++w) {
                if (w) page += ' ';
                page += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
            }
            page += "</span></div>\n";
        }
    }
    page += "</ul></body></html>\n";
    return page;
}

const std::string& rawPage() {
    // Built on the first call and kept until the program ends, so the benchmarks can hold
    // references to it and the cost is paid once.
    static const std::string page = [] {
        if (const char* path = std::getenv("TARVIK_BENCH_PAGE")) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            // A file that cannot be opened or is empty leaves the stream empty, and the generated
            // page is used instead.
            if (!s.str().empty()) return s.str();
        }
        return generatePage(20 * 1000 * 1000);
    }();
    return page;
}

// What the scanner sees in the program: the page after both preparations.
const std::string& preparedPage() {
    // Line breaks are normalised before the scan text, the same order that BM_NormalizeBoth times.
    static const std::string page = tv::NormalizeScanText(tv::NormalizeLineBreaks(rawPage()));
    return page;
}

class CountingHost : public tv::HeadlessHost {
  public:
    void yield() override { ++yields; }
    long yields = 0;
};

// The page is fetched before the loop, so generating and preparing it stay out of the timing.
// Host, bar and scanner serve all iterations of a run, while the result vector is new each time,
// so its growth and release are part of what is measured.
void BM_ScanLinksAllModes(benchmark::State& state) {
    const std::string& page = preparedPage();
    CountingHost host;
    tv::StatusBarModel bar;
    tv::LinkScanner scanner(host, bar);
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<std::string> results;
        scanner.ScanLinks(page, results, tv::ParseAll);
        found = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    // The host counts over the whole run and kAvgIterations divides by the iterations: 300 yields
    // in 3 iterations are reported as 100.
    state.counters["yields"] =
        benchmark::Counter(static_cast<double>(host.yields), benchmark::Counter::kAvgIterations);
    state.counters["results"] = static_cast<double>(found);
    state.counters["MB"] = static_cast<double>(page.size()) / 1e6;
}
BENCHMARK(BM_ScanLinksAllModes)->Unit(benchmark::kMillisecond);

// The same measurement with ParseLinks alone, to be read against the run over all modes.
void BM_ScanLinksDefaultMode(benchmark::State& state) {
    const std::string& page = preparedPage();
    CountingHost host;
    tv::StatusBarModel bar;
    tv::LinkScanner scanner(host, bar);
    for (auto _ : state) {
        std::vector<std::string> results;
        scanner.ScanLinks(page, results, tv::ParseLinks);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["yields"] =
        benchmark::Counter(static_cast<double>(host.yields), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScanLinksDefaultMode)->Unit(benchmark::kMillisecond);

void BM_NormalizeBoth(benchmark::State& state) {
    const std::string& page = rawPage();
    for (auto _ : state) {
        std::string text = tv::NormalizeScanText(tv::NormalizeLineBreaks(page));
        benchmark::DoNotOptimize(text.data());
    }
    // The rate is based on the raw input's size, not on the length of the normalised text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_NormalizeBoth)->Unit(benchmark::kMillisecond);

// Every occurrence of the needle, one search after the other, as a sub-scan
// walks the text.
const char* const kNeedles[] = {"<a", " href=", "http://", "<table", "zqxjkw"};

void BM_FindNoCaseAll(benchmark::State& state) {
    const std::string& page = preparedPage();
    // Lowered once outside the loop, so the conversion is not timed.
    const std::string needle = tv::toLower(kNeedles[state.range(0)]);
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        // Each search resumes one byte after the last hit, not after the whole needle, so
        // overlapping occurrences would count too.
        for (std::size_t p = tv::findNoCase(page, needle); p != tv::npos;
             p = tv::findNoCase(page, needle, p + 1))
            ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(kNeedles[state.range(0)]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["hits"] = static_cast<double>(hits);
}
// The arguments are indexes into kNeedles, both ends included, so this range must stay within the
// array when needles are added or removed.
BENCHMARK(BM_FindNoCaseAll)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_FindExactAll(benchmark::State& state) {
    const std::string& page = preparedPage();
    // The needle is used as written here, without the lowering that the case-insensitive run
    // needs.
    const std::string needle = kNeedles[state.range(0)];
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (std::size_t p = tv::findExact(page, needle); p != tv::npos;
             p = tv::findExact(page, needle, p + 1))
            ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(kNeedles[state.range(0)]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_FindExactAll)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// One search through the whole page: every occurrence of the needle is
// broken up and one is put at the end, so the text keeps the page's bytes
// (and the filter its false candidates) but the search runs to the end.
std::string pageWithNeedleAtEnd(std::string_view needle) {
    // A copy, because the prepared page is shared by the other benchmarks and must not change.
    std::string text = preparedPage();
    for (std::size_t p = tv::findNoCase(text, tv::toLower(needle)); p != tv::npos;
         p = tv::findNoCase(text, tv::toLower(needle), p + 1))
        text[p] = '_';
    // Overwriting one byte keeps the length, and no needle contains "_", so no new match arises.
    // The only match left starts at text.size() - needle.size().
    text += needle;
    return text;
}

// The altered text is built before the loop, so each iteration times exactly one search over the
// full length.
void BM_FindNoCaseOnce(benchmark::State& state) {
    const std::string needle = kNeedles[state.range(0)];
    const std::string text = pageWithNeedleAtEnd(needle);
    const std::string lowered = tv::toLower(needle);
    for (auto _ : state) benchmark::DoNotOptimize(tv::findNoCase(text, lowered));
    state.SetLabel(needle);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// Only the first three needles are run here.
BENCHMARK(BM_FindNoCaseOnce)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_FindExactOnce(benchmark::State& state) {
    const std::string needle = kNeedles[state.range(0)];
    const std::string text = pageWithNeedleAtEnd(needle);
    for (auto _ : state) benchmark::DoNotOptimize(tv::findExact(text, needle));
    state.SetLabel(needle);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindExactOnce)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The library search, for scale.
void BM_StdFindAll(benchmark::State& state) {
    // The view is valid throughout because it refers to the static page. The loop steps as in
    // BM_FindExactAll, which makes the two directly comparable.
    const std::string_view page = preparedPage();
    const std::string needle = kNeedles[state.range(0)];
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (std::size_t p = page.find(needle); p != std::string_view::npos;
             p = page.find(needle, p + 1))
            ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(kNeedles[state.range(0)]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_StdFindAll)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

// The BENCHMARK lines register during static initialisation, before this main runs; the pages are
// not built until a selected benchmark asks for them.
BENCHMARK_MAIN();
