// The window's side of the chaos download suite: the main window on the
// offscreen platform, its controller's download run over the rows of a list
// file into a folder, as the start button runs it. chaos_download.py starts
// it, serves the addresses and checks what it leaves behind.
//
// usage: chaos_window LIST FOLDER NAMING EXISTS RESUME TIMEOUT_MS LOG_OUT [PARALLEL]
// PARALLEL (default the settings' 1): netparallel and netperserver.
// LIST holds one full address a line (LF). The log's text goes to LOG_OUT;
// the final status caption, then "rss-kb N" (the resident size once the run
// is over), to standard output.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/qthost.h"
#include "app/startup.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/state.h"
#include "main/maincontroller.h"
#include "main/ui/frmmain.h"
#include "url/tarvik_url.h"

namespace {

long residentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8 && argc != 9) {
        std::fprintf(stderr,
                     "usage: %s LIST FOLDER NAMING EXISTS RESUME TIMEOUT_MS LOG_OUT [PARALLEL]\n",
                     argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tv::SetUpHeap();  // as the program's start-up does
    QApplication app(argc, argv);
    tv::UrlSchemesInit();

    std::vector<std::string> rows;
    {
        std::ifstream in(argv[1], std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) rows.push_back(line);
    }
    std::string folder = argv[2];
    if (folder.empty() || folder.back() != '/') folder += '/';

    // The program's own folder (settings, histories) is a fresh one beside
    // nothing the run checks.
    std::filesystem::path program = std::filesystem::temp_directory_path() /
                                    ("tarvik-chaos-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(program);
    tv::QtHost host;
    tv::SettingsStore store;
    store.Settings_Defaults(program.string(), "tarvik");
    store.values.Refiner_AutoShow = false;
    store.values.confirmclose = false;
    tv::MainController c(host, store);
    c.stateFolder = tv::processStateFolder();  // the suite's own, through XDG_STATE_HOME
    tv::frmMain w(c);
    host.setParent(&w);
    w.load();
    store.values.savedir = folder;
    store.values.filenaming = std::atoi(argv[3]);
    store.values.fileexistsdo = std::atoi(argv[4]);
    store.values.netresume = std::atoi(argv[5]) != 0;
    store.values.nettimeout = std::atoi(argv[6]);
    if (argc == 9) store.values.netparallel = store.values.netperserver = std::atoi(argv[8]);
    store.values.Auto_Close = 0;
    w.resize(800, 600);
    w.show();
    QApplication::processEvents();

    c.setAddress("");
    c.setBase("");
    c.links().assign(std::move(rows));
    c.setState(tv::kStateReady);
    c.startDownload();
    QApplication::processEvents();

    {
        std::ofstream log(argv[7], std::ios::binary | std::ios::trunc);
        log << c.log().text();
    }
    std::printf("%s\nrss-kb %ld\n", c.statusBar().Caption().c_str(), residentKb());
    std::fflush(stdout);
    std::error_code ec;
    std::filesystem::remove_all(program, ec);
    return 0;
}
