// Measures the list file commands of the real main window on the offscreen
// platform: Open, Save and Append of a list file of N rows through the File
// menu's items, their dialogs answered with the given path, the list view
// showing the rows; the longest gap between the ticks of a 5 ms timer during
// each command and the view's layout and paint after it. tarvik-grab opens
// and saves the same file in the same run.
//
// usage: listfile_window LIST_FILE SAVE_TO TARVIK_GRAB [RUNS]
//        (bench/listfile_compare.sh runs it)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/qthost.h"
#include "app/startup.h"
#include "core/settings.h"
#include "core/textfile.h"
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

// One run of tarvik-grab with its output thrown away; wall time in ms.
double runGrab(const std::vector<std::string>& args) {
    return bench::runTimed(args);
}

// The Qt host with file dialogs that answer at once.
class BenchHost : public tv::QtHost {
  public:
    std::string answer;
    std::optional<std::string> openFileDialog(const tv::FileDialogRequest&) override {
        return answer;
    }
    std::optional<std::string> saveFileDialog(const tv::FileDialogRequest&) override {
        return answer;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LIST_FILE SAVE_TO TARVIK_GRAB [RUNS]\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::SetUpHeap();  // as the program's start-up does
    QApplication app(argc, argv);
    const std::string listFile = argv[1];
    const std::string saveTo = argv[2];
    const std::string grab = argv[3];
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    tv::UrlSchemesInit();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvik-bench-listfile";
    std::filesystem::create_directories(folder / "tmp");
    BenchHost host;
    bench::WindowRig rig(host, folder.string());
    tv::MainController& c = rig.c;
    tv::frmMain& w = rig.w;
    rig.load();
    rig.show();
    // The File menu's items, as a click on them runs them.
    auto item = [&w](const char* name) {
        QAction* a = w.item(QString::fromUtf8(name));
        if (!a) {
            std::fprintf(stderr, "no menu item %s\n", name);
            std::exit(2);
        }
        return a;
    };
    QAction* open = item("zmFlist(0)");
    QAction* append = item("zmFlist(1)");
    QAction* save = item("zmFlist(2)");

    bench::GapTicker ticker;

    // One command from its item's trigger until the view has laid out and
    // painted what it left, the event loop running as it would after the
    // command returned. `gapOut` is the longest gap between ticks over all of
    // that, `doneOut` the time until the view's rows are all laid out (its
    // scroll range covers them).
    QScrollBar* bar = w.ListLinks()->verticalScrollBar();
    auto measure = [&](QAction* command, double& gapOut, double& doneOut) {
        w.prepareMenu(QStringLiteral("zmF"));  // as opening the menu does
        if (!command->isEnabled()) {
            std::fprintf(stderr, "%s is disabled\n", command->objectName().toUtf8().data());
            std::exit(2);
        }
        QApplication::processEvents();
        ticker.begin(true);
        auto t0 = Clock::now();
        command->trigger();
        auto t1 = Clock::now();
        const int rows = w.listModel()->rowCount();
        auto laidOut = [&] { return bar->maximum() + bar->pageStep() >= rows; };
        auto done = t1;
        while (Clock::now() - t1 < std::chrono::seconds(5)) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (laidOut()) {
                done = Clock::now();
                break;
            }
        }
        // A little longer, for the paint and whatever else the layout left.
        while (Clock::now() - done < std::chrono::milliseconds(200))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ticker.end();
        gapOut = ticker.longest();
        doneOut = ms(done - t0);
        return ms(t1 - t0);
    };

    std::vector<double> openMs, appendMs, saveMs, openGap, appendGap, saveGap, openLaid, appendLaid,
        saveLaid, grabOpenMs, grabSaveMs;
    std::string openCaption, appendCaption;
    bool same = true;
    for (int i = 0; i < runs; ++i) {
        double g = 0, p = 0;  // the longest gap, the time until laid out
        host.answer = listFile;
        openMs.push_back(measure(open, g, p));
        openGap.push_back(g);
        openLaid.push_back(p);
        openCaption = c.statusBar().Caption();
        host.answer = saveTo;
        saveMs.push_back(measure(save, g, p));
        saveGap.push_back(g);
        saveLaid.push_back(p);
        host.answer = listFile;
        appendMs.push_back(measure(append, g, p));
        appendGap.push_back(g);
        appendLaid.push_back(p);
        appendCaption = c.statusBar().Caption();
        same = same && tv::readFileBytes(listFile) == tv::readFileBytes(saveTo);
        // The same file through tarvik-grab: read and printed (to nowhere),
        // read and saved as a list file.
        grabOpenMs.push_back(runGrab({grab, "--list", listFile}));
        grabSaveMs.push_back(runGrab({grab, "--list", listFile, "--save-list", saveTo + ".grab"}));
        std::printf(
            "run %d: window open %.0f ms (laid out %.0f, gap %.1f), save %.0f ms (laid out %.0f, "
            "gap %.1f), append %.0f ms (laid out %.0f, gap %.1f); tarvik-grab open %.0f ms, open "
            "+ save %.0f ms\n",
            i + 1, openMs.back(), openLaid.back(), openGap.back(), saveMs.back(), saveLaid.back(),
            saveGap.back(), appendMs.back(), appendLaid.back(), appendGap.back(), grabOpenMs.back(),
            grabSaveMs.back());
        std::fflush(stdout);
    }
    auto maxOf = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("main window's File menu, list file %s\n", listFile.c_str());
    std::printf("  Open Listfile, from the click to \"%s\": median %.0f ms (goal < 1000)\n",
                openCaption.c_str(), median(openMs));
    std::printf("  Save Listfile as: median %.0f ms (goal < 1000)%s\n", median(saveMs),
                same ? ", the same bytes as the file opened" : ", BYTES DIFFER");
    std::printf("  Append Listfile, from the click to \"%s\": median %.0f ms\n",
                appendCaption.c_str(), median(appendMs));
    std::printf(
        "  longest gap between 5 ms timer ticks from the trigger until the view's layout and "
        "paint were through: open %.1f, save %.1f, append %.1f ms (goal <= 50)\n",
        maxOf(openGap), maxOf(saveGap), maxOf(appendGap));
    std::printf(
        "  from the click until the view had laid out every row: median open %.0f, save %.0f, "
        "append %.0f ms\n",
        median(openLaid), median(saveLaid), median(appendLaid));
    std::printf("tarvik-grab on the same file\n");
    std::printf("  --list F (printed to /dev/null): median %.0f ms (goal < 1000)\n",
                median(grabOpenMs));
    std::printf("  --list F --save-list OUT: median %.0f ms (goal < 1000)\n", median(grabSaveMs));
    std::error_code ec;
    std::filesystem::remove(saveTo + ".grab", ec);
    std::filesystem::remove_all(folder, ec);
    return same ? 0 : 1;
}
