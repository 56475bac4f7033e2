// Start-up order of the program.
#include "ui/startup.h"

#include <malloc.h>

#include <QTimer>

#include "core/paths.h"
#include "core/selfsetup.h"
#include "core/strutil.h"
#include "url/tarvik_url.h"

namespace tv {

// Arguments are joined without quoting, so one that contains a space can't be told from two
// afterwards: "a b" and "c" give "a b c". With no arguments the result is empty, and StartProgram
// then schedules no command.
std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

void IntegrateBrowserMenu(Host& host, NoBrowserMenu& menu, int mode) {
    bool ok = menu.Switch(mode);
    host.message({ok ? std::string("Integration succesfull")
                     : std::string("Integration failed\r\n") + NoBrowserMenu::kWhy,
                  kMainCaption, MsgButtons::Ok});
}

void SetUpHeap() {
    // A limit of 0 bytes leaves no request size eligible for a fast bin.
    mallopt(M_MXFAST, 0);
}

std::unique_ptr<frmRefineNew> MakeFilterDeck(MainController& controller, frmMain& window) {
    auto deck = std::make_unique<frmRefineNew>(controller.filterPadDocument(),
                                               controller.settings(), window);
    // The controller gets a plain pointer while the caller owns the deck. Program destroys the
    // deck before the controller, so its destructor clears this pointer first.
    controller.filterPad = deck.get();
    return deck;
}

std::unique_ptr<Program> StartProgram(const std::string& commandLine,
                                      const std::string& programFolder) {
    SetUpHeap();
    auto p = std::make_unique<Program>();
    // 1. The scheme table. (2. The Re-Route table comes with Re-Route.)
    UrlSchemesInit();
    const ProgramFolderInputs inputs = programFolderInputs();
    const std::string& exe = inputs.exePath;
    std::string folder = programFolder.empty() ? chooseProgramFolder(inputs) : programFolder;
    AddTrailingSlash(folder);
    // 3. First-start set-up.
    Program* raw = p.get();
    SelfSetup(folder, p->host,
              [raw](int mode) { IntegrateBrowserMenu(raw->host, raw->browserMenu, mode); });
    // 4. Settings.
    p->settings.Settings_Defaults(folder, executableBaseName(exe.empty() ? "tarvik" : exe),
                                  defaultDownloadFolder(inputs, folder));
    // 5. The main window and its load.
    p->controller = std::make_unique<MainController>(p->host, p->settings);
    p->controller->launcher = &p->launcher;
    p->controller->executablePath = exe;
    p->window = std::make_unique<frmMain>(*p->controller);
    p->filterDeck = MakeFilterDeck(*p->controller, *p->window);
    p->host.setParent(p->window.get());
    p->window->load();
    p->window->show();
    // 6. The command line, once the window is on the screen.
    if (!commandLine.empty()) {
        QTimer::singleShot(0, p->window.get(),
                           [raw, commandLine] { raw->controller->CommandLine_Do(commandLine); });
    }
    return p;
}

}  // namespace tv
