// Measures the main window on the offscreen platform during a run of several
// downloads at once with the Downloads panel shown: the longest gap between
// the ticks of a 5 ms timer from the Start click to the run's end, and the
// run's time.
//
// usage: mainwindow_parallel BASE_URL FILES PARALLEL [RUNS]
//   (bench/mainwindow_parallel.sh serves BASE_URL/f0.bin ... and runs it)
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qthost.h"
#include "app/startup.h"
#include "download/ui/frmtransfers.h"
#include "main/maincontroller.h"
#include "main/ui/frmmain.h"
#include "url/tarvik_url.h"
#include "window_bench.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BASE_URL FILES PARALLEL [RUNS]\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::SetUpHeap();
    QApplication app(argc, argv);
    const std::string base = argv[1];
    const int files = std::max(1, std::atoi(argv[2]));
    const int parallel = std::clamp(std::atoi(argv[3]), 1, 32);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    tv::UrlSchemesInit();
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "tarvik-bench-parallel";
    fs::create_directories(folder / "tmp");
    tv::QtHost host;
    bench::WindowRig rig(host, folder.string());
    tv::MainController& c = rig.c;
    tv::frmMain& w = rig.w;
    rig.load();
    rig.show();
    std::vector<std::string> rows;
    for (int i = 0; i < files; ++i) rows.push_back(base + "/f" + std::to_string(i) + ".bin");

    bench::GapTicker ticker;
    std::vector<double> gaps, times;
    int panelSeen = 0;
    for (int r = 0; r < runs; ++r) {
        const fs::path into = folder / ("dl" + std::to_string(r));
        fs::remove_all(into);
        fs::create_directories(into);
        c.settings().savedir = into.string() + "/";
        c.settings().netparallel = parallel;
        c.settings().netperserver = parallel;
        c.settings().fileexistsdo = 1;
        c.links().assign(rows);
        QApplication::processEvents();
        double gap = 0;
        ticker.onGap = [&](double g) {
            gap = std::max(gap, g);
            if (w.downloadsPanel()->isVisible()) ++panelSeen;
        };
        ticker.begin(true);
        const auto t0 = bench::Clock::now();
        c.startDownload();
        times.push_back(bench::ms(bench::Clock::now() - t0));
        ticker.end();
        gaps.push_back(gap);
        std::size_t got = 0;
        for (const auto& e : fs::directory_iterator(into)) got += e.is_regular_file() ? 1 : 0;
        std::printf(
            "run %d: %d rows at %d at once in %.0f ms, %zu files, longest gap %.1f ms (%s)\n",
            r + 1, files, parallel, times.back(), got, gap, c.statusBar().Caption().c_str());
        std::fflush(stdout);
        fs::remove_all(into);
    }
    std::printf("window run of %d rows at netparallel %d, the Downloads panel shown on %d ticks\n",
                files, parallel, panelSeen);
    std::printf("  run time: median %.0f ms\n", bench::median(times));
    std::printf(
        "  longest gap between 5 ms timer ticks: median %.1f ms, worst %.1f ms (goal < 50)\n",
        bench::median(gaps), *std::max_element(gaps.begin(), gaps.end()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
