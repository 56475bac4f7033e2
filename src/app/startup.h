// src/app/ is the composition root on top of every room: main(), this
// start-up, the Qt host, the links and the preferences dialog. What windows
// share sits in src/widgets/; every window in its subsystem's ui/ folder.
//
// The program's start-up in its fixed order (scheme table, Re-Route table,
// first-start set-up, settings, main window, command line) and the objects that live as
// long as the process.
#pragma once

#include <QApplication>
#include <functional>
#include <memory>
#include <string>

#include "app/frmoptionsnew.h"
#include "app/qthost.h"
#include "app/qtlinks.h"
#include "core/paths.h"
#include "core/settings.h"
#include "filter/ui/frmrefinenew.h"
#include "main/maincontroller.h"
#include "main/ui/frmmain.h"

namespace tv {

// What the preferences rebuild in the main window when they store.
struct MainPreferencesEnv : PreferencesEnv {
    MainController* controller = nullptr;
    frmMain* window = nullptr;
    void zmDir_Build() override;
    void zmRlist_Build() override;
    void TarvikNetReInit() override;
    void Interface_Set() override;
};

struct Program {
    ~Program() {
        if (controller) controller->filterPad = nullptr;
    }
    QtHost host;
    SettingsStore settings;
    QtLauncher launcher;
    ManifestBrowserMenu browserMenu{currentManifestPlaces(executablePath())};
    std::unique_ptr<MainController> controller;
    std::unique_ptr<frmMain> window;
    MainPreferencesEnv preferencesEnv;
    std::unique_ptr<PreferencesOpener> preferences;
    // Owned by the main window on the screen, so it goes before it.
    std::unique_ptr<frmRefineNew> filterDeck;
};

// The filter pad's window over the controller's pad, beside the main window
// and linked to the controller; made before the main window loads, so that
// the first State reaches its buttons.
std::unique_ptr<frmRefineNew> MakeFilterDeck(MainController& controller, frmMain& window);

// The heap as a program of long lists wants it, set before anything else:
// without glibc's fast bins. Those keep small freed blocks unmerged and merge
// them all at the next large allocation or free; after a filter has dropped a
// few hundred thousand rows, that one merge holds the window still for tens
// of milliseconds, where merging each block as it is freed costs nothing
// noticeable.
void SetUpHeap();

// The command line as one text: the arguments after the program's name,
// joined by single spaces.
std::string JoinCommandLine(int argc, char** argv);

// Runs the start-up steps; the window is shown and the command line is acted
// on once the event loop runs. programFolder empty: the usual choice.
std::unique_ptr<Program> StartProgram(const std::string& commandLine,
                                      const std::string& programFolder = {});

// The program's main(): the application object over Qt's share of the
// command line, the start-up, the event loop; its exit code. `started` runs
// once the program is up (the screenshot rig's scenes), before the loop.
int RunTarvik(int argc, char** argv, const std::function<void(Program&)>& started = {});

// The browser-menu switch as the first-start question's Yes runs it, with the
// outcome shown: "Integration succesfull" or "Integration failed"; a
// success says on a second line where the extension is and how to load it.
void IntegrateBrowserMenu(Host& host, BrowserMenuSwitch& menu, int mode);

}  // namespace tv
