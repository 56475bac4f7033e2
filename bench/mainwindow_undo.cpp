// Measures Undo and Redo of a change of N rows (default 1,000,000) in the
// real main window on the offscreen platform: Clear, Sort, and Delete of
// every row selected with Ctrl+A, each done through the window and undone
// with Ctrl+Z on the list (redone with Ctrl+Shift+Z); the time from the key
// until the command returned, until the view had laid out every row again,
// and the longest gap between the ticks of a 5 ms timer meanwhile.
//
// usage: mainwindow_undo [ROWS] [RUNS]
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/qthost.h"
#include "app/startup.h"
#include "main/ui/frmmain.h"
#include "main/ui/linklistmodel.h"
#include "main/ui/linklistview.h"
#include "url/listundo.h"
#include "url/tarvik_url.h"
#include "window_bench.h"

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

struct Timing {
    double command = 0, laidOut = 0, gap = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::SetUpHeap();
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    tv::UrlSchemesInit();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvik-bench-undo";
    std::filesystem::create_directories(folder / "tmp");
    tv::QtHost host;
    bench::WindowRig rig(host, folder.string());
    tv::MainController& c = rig.c;
    tv::frmMain& w = rig.w;
    rig.load();
    rig.show();
    tv::LinkListView* list = w.ListLinks();
    QScrollBar* bar = list->verticalScrollBar();
    bench::GapTicker ticker;

    // Rows in the reverse order of their sort, so that Sort moves every one.
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = n; i > 0; --i) {
        char text[96];
        std::snprintf(text, sizeof text, "http://files.example.net/archive/%07d/picture_%07d.jpg",
                      i % 5000, i);
        rows.emplace_back(text);
    }

    // Runs `act` and lets the event loop run until the view's scroll range
    // covers `expect` rows again, and a little longer for the paint.
    auto measure = [&](const std::function<void()>& act, int expect) {
        QApplication::processEvents();
        Timing t;
        ticker.begin(true);
        auto t0 = Clock::now();
        act();
        auto t1 = Clock::now();
        auto done = t1;
        while (Clock::now() - t1 < std::chrono::seconds(10)) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (expect == 0 || bar->maximum() + bar->pageStep() >= expect) {
                done = Clock::now();
                break;
            }
        }
        while (Clock::now() - done < std::chrono::milliseconds(200))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ticker.end();
        t.command = ms(t1 - t0);
        t.laidOut = ms(done - t0);
        t.gap = ticker.longest();
        return t;
    };
    auto undoKey = [&] { QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier); };
    auto redoKey = [&] {
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    };

    struct Change {
        const char* name;
        std::function<void()> act;
        int rowsAfter;
    };
    const Change changes[] = {
        {"Clear (Ctrl+Backspace)",
         [&] { QTest::keyClick(list, Qt::Key_Backspace, Qt::ControlModifier); }, 0},
        {"Sort", [&] { c.TvCommand(tv::Cmd::ListSort); }, n},
        {"Ctrl+A, Delete",
         [&] {
             QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(list, Qt::Key_Delete);
         },
         0},
    };
    bool ok = true;
    std::printf("main window, Undo and Redo of a change of %d rows\n", n);
    for (const Change& change : changes) {
        std::vector<double> undoMs, undoLaid, redoMs, gaps;
        for (int r = 0; r < runs; ++r) {
            c.links().assign(rows);
            c.undoHistory().clear();
            list->setFocus();
            measure([] {}, n);
            measure(change.act, change.rowsAfter);
            const Timing u = measure(undoKey, n);
            ok = ok && c.links().rows() == rows;
            const Timing d = measure(redoKey, change.rowsAfter);
            ok = ok && static_cast<int>(c.links().size()) == change.rowsAfter;
            undoMs.push_back(u.command);
            undoLaid.push_back(u.laidOut);
            redoMs.push_back(d.command);
            gaps.push_back(std::max(u.gap, d.gap));
            std::printf("  %s run %d: undo %.0f ms (laid out %.0f, gap %.1f), redo %.0f ms\n",
                        change.name, r + 1, u.command, u.laidOut, u.gap, d.command);
            std::fflush(stdout);
        }
        std::printf(
            "%s: Ctrl+Z median %.0f ms (goal < 500), every row laid out again after %.0f ms; "
            "Ctrl+Shift+Z median %.0f ms; longest gap %.1f ms\n",
            change.name, median(undoMs), median(undoLaid), median(redoMs),
            *std::max_element(gaps.begin(), gaps.end()));
    }
    std::printf("%s\n", ok ? "every undo gave the rows back as they were" : "ROWS DIFFER");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
