// Measures the list file commands in the main window on the offscreen
// platform: Open, Append and Save of a list file of N rows through the same
// commands the File menu runs (over an environment built here the way the
// window gives it), with the list view showing the rows; the longest gap
// between the ticks of a 5 ms timer during each command, and the view's
// layout and paint after it. The file dialogs answer with the given path.
//
// usage: listfile_window LIST_FILE SAVE_TO [RUNS]   (bench/listfile_compare.sh runs it)
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "listio/listio.h"
#include "main/maincontroller.h"
#include "main/ui/frmmain.h"
#include "main/ui/linklistmodel.h"
#include "main/ui/linklistview.h"
#include "ui/qthost.h"
#include "url/tarvik_url.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

// The main window's side of the commands, as the window will give it.
class WindowEnv : public tv::ListIoEnv {
  public:
    WindowEnv(tv::MainController& c, tv::frmMain& w) : c_(c), w_(w) {}
    int State() const override { return c_.State(); }
    void setState(int state) override { c_.setState(state); }
    tv::LinkList& links() override { return c_.links(); }
    void setLinksVisible(bool visible) override { w_.listShown(visible); }
    void SetResetList() override {
        if (c_.doc().SetResetList()) c_.setState(tv::kStateReady);
    }
    tv::ProgressSink& statusBar() override { return c_.statusBar(); }
    void Interface_Status(const std::string& text) override { c_.Interface_Status(text); }
    void Interface_StatusReady() override { c_.Interface_StatusReady(); }
    void Interface_Statusbar_Resize(int percent) override {
        c_.Interface_Statusbar_Resize(percent);
    }
    std::string base() const override { return c_.doc().base(); }
    std::string pageAddress() const override { return c_.addressBox().text(); }
    std::string programFolder() const override { return c_.settingsStore().programFolder(); }
    std::string textTypes() const override {
        return const_cast<tv::MainController&>(c_).settings().Scanner_TextTypes;
    }
    void doTextScan(const std::string& text, bool add) override { c_.doTextScan(text, add); }
    void SourceView_Fill(const std::string& text) override { c_.SourceView_Fill(text); }

  private:
    tv::MainController& c_;
    tv::frmMain& w_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LIST_FILE SAVE_TO [RUNS]\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string listFile = argv[1];
    const std::string saveTo = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    tv::UrlSchemesInit();
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvik-bench-listfile";
    std::filesystem::create_directories(folder / "tmp");
    BenchHost host;
    tv::SettingsStore store;
    store.Settings_Defaults(folder.string(), "tarvik");
    store.values.Refiner_AutoShow = false;
    store.values.confirmclose = false;
    tv::MainController c(host, store);
    tv::frmMain w(c);
    host.setParent(&w);
    w.load();
    w.resize(800, 600);
    w.show();
    QApplication::processEvents();
    WindowEnv env(c, w);
    tv::ListIo io(host, env);

    // The 5 ms timer whose longest gap shows how long the window stood still.
    Clock::time_point lastTick = Clock::now();
    double gap = 0;
    bool measuring = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        auto now = Clock::now();
        if (measuring) gap = std::max(gap, ms(now - lastTick));
        lastTick = now;
    });
    ticker.start();

    double paint = 0;  // the longest layout and paint after a command
    // One command from its call to the first paint of what it left.
    auto measure = [&](const std::function<void()>& command, double& gapOut) {
        QApplication::processEvents();
        gap = 0;
        lastTick = Clock::now();
        measuring = true;
        auto t0 = Clock::now();
        command();
        measuring = false;
        gapOut = gap;
        // The paint the command leaves to the view, which stands still
        // meanwhile: part of the time, told apart from the command's gaps.
        auto p0 = Clock::now();
        w.ListLinks()->doItemsLayout();
        w.ListLinks()->viewport()->repaint();
        auto t1 = Clock::now();
        paint = std::max(paint, ms(t1 - p0));
        return ms(t1 - t0);
    };

    std::vector<double> openMs, appendMs, saveMs, openGap, appendGap, saveGap;
    std::string openCaption, appendCaption;
    for (int i = 0; i < runs; ++i) {
        double g = 0;
        host.answer = listFile;
        openMs.push_back(measure([&] { io.OpenListfile(); }, g));
        openGap.push_back(g);
        openCaption = c.statusBar().Caption();
        host.answer = saveTo;
        saveMs.push_back(measure([&] { io.SaveListfile(); }, g));
        saveGap.push_back(g);
        host.answer = listFile;
        appendMs.push_back(measure([&] { io.AppendListfile(); }, g));
        appendGap.push_back(g);
        appendCaption = c.statusBar().Caption();
        std::printf(
            "run %d: open %.0f ms (gap %.1f), save %.0f ms (gap %.1f), append %.0f ms "
            "(gap %.1f)\n",
            i + 1, openMs.back(), openGap.back(), saveMs.back(), saveGap.back(), appendMs.back(),
            appendGap.back());
        std::fflush(stdout);
    }
    auto maxOf = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("window, list file %s\n", listFile.c_str());
    std::printf("  Open Listfile to \"%s\" and painted: median %.0f ms (goal < 1000)\n",
                openCaption.c_str(), median(openMs));
    std::printf("  Save Listfile as: median %.0f ms (goal < 1000)\n", median(saveMs));
    std::printf("  Append Listfile to \"%s\" and painted: median %.0f ms\n", appendCaption.c_str(),
                median(appendMs));
    std::printf(
        "  longest gap between 5 ms timer ticks during the command: open %.1f, save %.1f, "
        "append %.1f ms (goal <= 50)\n",
        maxOf(openGap), maxOf(saveGap), maxOf(appendGap));
    std::printf("  then the view's layout and paint of the list: at most %.1f ms\n", paint);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
