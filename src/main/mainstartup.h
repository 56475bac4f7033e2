// MainStartup: how the main window begins and ends. It owns the load sequence
// (the net engine, State 0, the folder box, the histories, the clipboard pick,
// the start-up address, the toolbar), re-opening the net engine with new
// settings, the command line and the browser's hand-off file, starting a new
// process, the close sequence with its question and the tool windows' unload,
// the close that a finished download asks for, and Terminate.
#pragma once

#include <string>

namespace tv {

class MainController;

class MainStartup {
  public:
    explicit MainStartup(MainController& controller) : c_(controller) {}

    void load();
    void TarvikNetReInit();
    void CommandLine_Do(const std::string& commandLine);
    void NewProcess();

    bool closeRequested();
    void closeMainWindow(bool withoutConfirmation);
    bool Terminate();

  private:
    MainController& c_;
};

}  // namespace tv
