// Start-up order of the program.
#include "app/startup.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include <vector>

#include <QTimer>

#include "core/cmdline.h"
#include "core/paths.h"
#include "core/selfsetup.h"
#include "core/strutil.h"
#include "net/handoffcookies.h"
#include "net/ui/internetsettings.h"
#include "reroute/reroutecontroller.h"
#include "url/tarvik_url.h"

namespace tv {

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

void IntegrateBrowserMenu(Host& host, BrowserMenuSwitch& menu, int mode) {
    const bool ok = menu.Switch(mode);
    std::string text = ok ? "Integration succesfull" : "Integration failed";
    if (ok && mode == 1 && !menu.afterSwitchOn().empty()) text += "\r\n" + menu.afterSwitchOn();
    host.message({text, kMainCaption, MsgButtons::Ok});
}

void MainPreferencesEnv::zmDir_Build() {
    window->zmDir_Build();
}

void MainPreferencesEnv::zmRlist_Build() {
    window->zmRlist_Build();
}

void MainPreferencesEnv::TarvikNetReInit() {
    controller->TarvikNetReInit();
}

void MainPreferencesEnv::Interface_Set() {
    controller->Interface_Set();
}

void SetUpHeap() {
    mallopt(M_MXFAST, 0);
}

std::unique_ptr<frmRefineNew> MakeFilterDeck(MainController& controller, frmMain& window) {
    auto deck = std::make_unique<frmRefineNew>(controller.filterPadDocument(),
                                               controller.settings(), window);
    controller.filterPad = deck.get();
    return deck;
}

std::unique_ptr<Program> StartProgram(const std::string& commandLine,
                                      const std::string& programFolder) {
    SetUpHeap();
    // The browser's start names its cookies file here; no program this one
    // starts is to see the name.
    const char* cookiesVariable = std::getenv(kHandOffCookiesVariable);
    const std::string cookiesName = cookiesVariable ? cookiesVariable : "";
    ::unsetenv(kHandOffCookiesVariable);
    auto p = std::make_unique<Program>();
    // 1. The scheme table.
    UrlSchemesInit();
    // 2. The Re-Route table, so that reading the settings finds the default
    // target's row.
    ReRouteTableInit(p->settings);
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
    p->controller->browserMenu = &p->browserMenu;
    p->controller->executablePath = exe;
    p->controller->stateFolder = processStateFolder();
    p->window = std::make_unique<frmMain>(*p->controller);
    p->filterDeck = MakeFilterDeck(*p->controller, *p->window);
    p->host.setParent(p->window.get());
    p->preferencesEnv.controller = p->controller.get();
    p->preferencesEnv.window = p->window.get();
    PrefServices services;
    services.probe = [raw](const std::string& id) { return raw->controller->reRouteProbe(id); };
    services.browserMenu = [raw](int mode) { return raw->browserMenu.Switch(mode); };
    services.internetSettings = [raw] { OpenInternetSettings(raw->host, kMainCaption); };
    p->preferences = std::make_unique<PreferencesOpener>(p->settings, p->host, p->preferencesEnv,
                                                         std::move(services), p->window.get());
    p->controller->preferences = p->preferences.get();
    p->window->load();
    p->window->show();
    // 6. The command line, once the window is on the screen.
    if (!commandLine.empty()) {
        QTimer::singleShot(0, p->window.get(), [raw, commandLine, cookiesName] {
            raw->controller->CommandLine_Do(commandLine, cookiesName);
        });
    }
    return p;
}

int RunTarvik(int argc, char** argv, const std::function<void(Program&)>& started) {
    // Answered without a display: a packager's or a script's check.
    if (const std::string answer = EarlyAnswer(argc, argv); !answer.empty()) {
        std::fputs(answer.c_str(), stdout);
        return 0;
    }
    // What follows "--" is tarvik's own (the browser passes a page's address
    // there): Qt is never shown it, so no page can hand Qt an option such as
    // -stylesheet.
    int qtArgc = OptionsEnd(argc, argv);
    const std::string own = JoinCommandLine(argc - qtArgc, argv + qtArgc);
    std::vector<char*> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("tarvik"));
    QApplication::setQuitOnLastWindowClosed(false);
    std::string commandLine = JoinCommandLine(qtArgc, qtArgv.data());
    if (!commandLine.empty() && !own.empty()) commandLine += ' ';
    commandLine += own;
    std::unique_ptr<Program> program = StartProgram(commandLine);
    if (started) started(*program);
    return QApplication::exec();
}

}  // namespace tv
