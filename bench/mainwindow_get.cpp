// Measures the main window on the offscreen platform: a Get of a large page
// from the Get click to "Ready (N Links)" next to tarvik-grab on the same
// address, the longest gap between the ticks of a 5 ms timer during the Get,
// and the first paint of a list of a million rows.
//
// usage: mainwindow_get URL TARVIK_GRAB [RUNS]   (bench/mainwindow_get.sh runs it)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qthost.h"
#include "app/startup.h"
#include "core/settings.h"
#include "main/maincontroller.h"
#include "main/ui/frmmain.h"
#include "main/ui/linklistmodel.h"
#include "main/ui/linklistview.h"
#include "url/tarvik_url.h"
#include "window_bench.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

// One run of tarvik-grab URL, its output thrown away; wall time in ms.
double runGrab(const std::string& grab, const std::string& url) {
    return bench::runTimed({grab, url});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s URL TARVIK_GRAB [RUNS]\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::SetUpHeap();  // as the program's start-up does
    QApplication app(argc, argv);
    const std::string url = argv[1];
    const std::string grab = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    tv::UrlSchemesInit();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvik-bench-window";
    std::filesystem::create_directories(folder / "tmp");
    tv::QtHost host;
    bench::WindowRig rig(host, folder.string());
    tv::MainController& c = rig.c;
    tv::frmMain& w = rig.w;
    rig.load();
    rig.show();

    bench::GapTicker ticker;
    double runGap = 0;  // the longest gap of the current Get
    ticker.onGap = [&](double gap) { runGap = std::max(runGap, gap); };

    std::vector<double> windowMs, grabMs, gaps;
    std::string ready;
    for (int i = 0; i < runs; ++i) {
        c.setAddress(url);
        c.links().clear();
        QApplication::processEvents();
        runGap = 0;
        ticker.begin();
        auto t0 = Clock::now();
        w.cGo()->click();
        auto t1 = Clock::now();
        ticker.end();
        ready = c.statusBar().Caption();
        windowMs.push_back(ms(t1 - t0));
        gaps.push_back(runGap);
        grabMs.push_back(runGrab(grab, url));
        std::printf(
            "run %d: window %.0f ms (%s), longest gap %.1f ms, tarvik-grab %.0f ms, "
            "pumps %ld\n",
            i + 1, windowMs.back(), ready.c_str(), gaps.back(), grabMs.back(), host.pumps());
        std::fflush(stdout);
    }
    const double w50 = median(windowMs), g50 = median(grabMs);
    std::printf("Get %s\n", url.c_str());
    std::printf("  window, Get click to \"%s\": median %.0f ms\n", ready.c_str(), w50);
    std::printf("  tarvik-grab on the same address: median %.0f ms\n", g50);
    std::printf("  window / tarvik-grab: %.2f (goal <= 1.50)\n", w50 / g50);
    std::printf("  longest gap between 5 ms timer ticks during the Gets: %.1f ms (goal <= 50)\n",
                ticker.longest());
    std::printf("  longest gap of a Get, median over the Gets: %.1f ms\n", median(gaps));

    // First paint of a million rows.
    std::vector<std::string> rows;
    rows.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
        rows.push_back("http://host" + std::to_string(i % 97) + ".example.com/files/" +
                       std::to_string(i) + ".zip");
    }
    c.links().clear();
    QApplication::processEvents();
    auto p0 = Clock::now();
    c.links().assign(std::move(rows));
    // What the delayed layout and the next paint event do.
    w.ListLinks()->doItemsLayout();
    w.ListLinks()->viewport()->repaint();
    auto p1 = Clock::now();
    std::printf("  first paint of %d rows: %.1f ms (goal <= 250)\n", w.listModel()->rowCount(),
                ms(p1 - p0));
    // Scrolling to the end paints the last page.
    auto s0 = Clock::now();
    w.ListLinks()->scrollToBottom();
    w.ListLinks()->viewport()->repaint();
    std::printf("  scroll to the last row and paint: %.1f ms\n", ms(Clock::now() - s0));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
