// The main window doing one of its writes, to be killed at a random moment
// by the kill suite: the real window over a scripted host (so no dialog
// waits for a hand), on the offscreen platform, in the program folder given.
//
//   tarvik_kill_window settings FOLDER GEN   a setting and the address history changed, written
//   tarvik_kill_window list FOLDER GEN       FOLDER/big.tls opened, a row added, saved over itself
//   tarvik_kill_window pad FOLDER GEN        FOLDER/default.fdk read, a group added, saved
//   tarvik_kill_window download FOLDER URLS  URLS (apart by spaces) downloaded into FOLDER/dl/,
//                                            overwriting, netparallel as FOLDER's settings say
//
// Exit status 0 when the write succeeded, 1 when it failed, 2 for a usage error.
#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/settings.h"
#include "core/state.h"
#include "filter/filterpad.h"
#include "main/maincontroller.h"
#include "main/ui/frmmain.h"
#include "support/dialog_host.h"
#include "url/tarvik_url.h"

namespace {

int run(const std::string& mode, const std::string& folder, const std::string& arg) {
    using namespace tv;
    UrlSchemesInit();
    test::DialogHost host;
    SettingsStore store;
    store.Settings_Defaults(folder, "tarvik");
    store.values.confirmclose = false;
    MainController c(host, store);
    c.stateFolder = processStateFolder();  // the suite's own, through XDG_STATE_HOME
    frmMain w(c);
    w.load();
    w.show();
    QApplication::processEvents();

    if (mode == "settings") {
        store.values.nettimeout = 30000 + std::atoi(arg.c_str());
        c.setAddress("http://generation-" + arg + ".example/");
        c.Task_History_Do();
        c.parseMenuClosed();  // the scan menu's close writes the settings
        return store.Settings_Write() ? 0 : 1;
    }
    if (mode == "list") {
        const std::string path = folder + "big.tls";
        host.files = {path};
        c.OpenListfile();
        c.links().assign([&] {
            std::vector<std::string> rows = c.links().rows();
            rows.push_back("http://generation-" + arg + ".example/added.zip");
            return rows;
        }());
        c.setState(kStateReady);
        host.files = {path};
        c.SaveListfile();
        return host.messages.empty() ? 0 : 1;
    }
    if (mode == "pad") {
        FilterPad& pad = c.filterPadDocument();
        pad.Load();
        pad.AddGroup();
        return pad.Save().empty() ? 0 : 1;
    }
    if (mode == "download") {
        store.values.savedir = folder + "dl/";
        store.values.fileexistsdo = 1;  // overwrite without asking
        c.setFolderFromUser(store.values.savedir);
        std::vector<std::string> urls;
        std::istringstream words(arg);
        for (std::string u; words >> u;) urls.push_back(u);
        c.links().assign(std::move(urls));
        c.setState(kStateReady);
        c.startDownload();
        return c.statusBar().Caption() == "download finished. 0 error(s)" ? 0 : 1;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: tarvik_kill_window settings|list|pad|download FOLDER ARG\n";
        return 2;
    }
    QApplication app(argc, argv);
    std::string folder = argv[2];
    if (folder.empty() || folder.back() != '/') folder += '/';
    return run(argv[1], folder, argv[3]);
}
