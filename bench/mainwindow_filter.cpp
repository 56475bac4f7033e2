// Measures the filter pad in the real windows on the offscreen platform: a
// pad file applied to a list file's rows in the main window, from the click
// on the pad's Apply button to "Ready (N Links)", next to tarvik-grab --list
// --filter with the same pad on the same file in the same run, and the
// longest gap between the ticks of a 5 ms timer while the window applies
// (until the list's view has laid out and painted what is left), with the
// status bar's text at the end of the three longest. Between runs the pad's
// Reset brings the rows back. Each run applies a second time without
// recording what "Why?" shows, and times the Resets after both and the
// working out of the explanation.
//
// usage: mainwindow_filter LIST PAD TARVIK_GRAB [RUNS]
//   (bench/mainwindow_filter.sh runs it)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/qthost.h"
#include "app/startup.h"
#include "core/settings.h"
#include "listio/listfile.h"
#include "main/maincontroller.h"
#include "main/ui/frmmain.h"
#include "url/tarvik_url.h"
#include "window_bench.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

// One run of tarvik-grab with its output into `out`; wall time in ms.
double runGrab(const std::string& grab, std::vector<std::string> args, const char* out) {
    args.insert(args.begin(), grab);
    return bench::runTimed(args, out);
}

std::size_t countLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::size_t n = 0;
    std::string line;
    while (std::getline(in, line)) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LIST PAD TARVIK_GRAB [RUNS]\n", argv[0]);
        return 2;
    }
    // The program's heap, as its start-up sets it.
    tv::SetUpHeap();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string list = std::filesystem::absolute(argv[1]).string();
    const std::string padFile = std::filesystem::absolute(argv[2]).string();
    const std::string grab = argv[3];
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    tv::UrlSchemesInit();
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "tarvik-bench-filter";
    fs::remove_all(folder);
    fs::create_directories(folder / "tmp");
    fs::copy_file(padFile, folder / "default.fdk");
    tv::QtHost host;
    bench::WindowRig rig(host, folder.string());
    tv::MainController& c = rig.c;
    tv::frmMain& w = rig.w;
    std::unique_ptr<tv::frmRefineNew> deck = tv::MakeFilterDeck(c, w);
    rig.load();
    w.resize(800, 600);
    w.show();

    if (!tv::ListFile_Load(list, c.links(), nullptr)) {
        std::fprintf(stderr, "cannot read %s\n", list.c_str());
        return 2;
    }
    const std::size_t rows = c.links().size();
    c.SetResetList();
    deck->showWindow();
    QApplication::processEvents();

    // Gaps over 25 ms, each with what the status bar said as it ended: where
    // the window stood still.
    std::vector<std::pair<double, std::string>> gaps;
    bench::GapTicker ticker;
    ticker.onGap = [&](double gap) {
        if (gap > 25)
            gaps.emplace_back(
                gap, c.statusBar().Caption() + " " + std::to_string(c.statusBar().Percent()) + "%");
    };

    const std::string out = (folder / "grab.txt").string();
    std::vector<double> windowMs, grabMs, plainMs;
    // The explanation ("Why?"): the Apply without its recording, the Reset
    // after each (which frees what was recorded), and working it out.
    std::vector<double> unrecordedMs, resetMs, unrecordedResetMs, explainMs;
    std::size_t explained = 0;
    std::string ready;
    std::size_t kept = 0, grabKept = 0;
    auto timedReset = [&] {
        auto r0 = Clock::now();
        deck->cApply(1)->click();
        QApplication::processEvents();
        return ms(Clock::now() - r0);
    };
    for (int i = 0; i < runs; ++i) {
        if (i > 0) unrecordedResetMs.push_back(timedReset());
        QApplication::processEvents();
        const long pumps = host.pumps();
        ticker.begin();
        auto t0 = Clock::now();
        deck->cApply(0)->click();
        // The list's view lays out and paints what is left once, after the
        // filters; that counts.
        QApplication::processEvents();
        auto t1 = Clock::now();
        ticker.end();
        ready = c.statusBar().Caption();
        kept = c.links().size();
        windowMs.push_back(ms(t1 - t0));
        auto e0 = Clock::now();
        explained = deck->pad().explainedRows().size();
        explainMs.push_back(ms(Clock::now() - e0));
        resetMs.push_back(timedReset());
        deck->pad().setExplaining(false);
        auto u0 = Clock::now();
        deck->cApply(0)->click();
        QApplication::processEvents();
        unrecordedMs.push_back(ms(Clock::now() - u0));
        deck->pad().setExplaining(true);
        grabMs.push_back(runGrab(grab, {"--list", "--filter", padFile, list}, out.c_str()));
        grabKept = countLines(out);
        plainMs.push_back(runGrab(grab, {"--list", list}, "/dev/null"));
        std::printf(
            "run %d: window %.0f ms (%s, %ld pumps), without recording %.0f ms, "
            "tarvik-grab --filter %.0f ms, --list alone %.0f ms\n",
            i + 1, windowMs.back(), ready.c_str(), host.pumps() - pumps, unrecordedMs.back(),
            grabMs.back(), plainMs.back());
        std::fflush(stdout);
    }
    const double w50 = median(windowMs), g50 = median(grabMs), p50 = median(plainMs);
    std::printf("%zu rows of %s, pad %s: %zu kept in the window, %zu by tarvik-grab\n", rows,
                list.c_str(), padFile.c_str(), kept, grabKept);
    std::printf("  window, Apply click to \"%s\": median %.0f ms\n", ready.c_str(), w50);
    std::printf("  the same Apply without recording the explanation: median %.0f ms\n",
                median(unrecordedMs));
    std::printf("  Reset after it: median %.0f ms with the explanation to free, %.0f ms without\n",
                median(resetMs), unrecordedResetMs.empty() ? 0.0 : median(unrecordedResetMs));
    std::printf("  working out the explanation (%zu rows, as Why? does): median %.0f ms\n",
                explained, median(explainMs));
    std::printf("  tarvik-grab --list --filter: median %.0f ms (--list alone %.0f ms)\n", g50, p50);
    std::printf("  window / tarvik-grab: %.2f (goal <= 1.50)\n", w50 / g50);
    std::printf("  longest gap between 5 ms timer ticks while applying: %.1f ms (goal <= 50)\n",
                ticker.longest());
    std::sort(gaps.begin(), gaps.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < gaps.size() && i < 3; ++i)
        std::printf("    a gap of %.1f ms ended at \"%s\"\n", gaps[i].first,
                    gaps[i].second.c_str());
    c.filterPad = nullptr;
    deck.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return kept == grabKept ? 0 : 1;
}
