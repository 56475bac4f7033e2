// MainStartup: how the main window begins and ends. It owns the load sequence
// (the net engine, State 0, the folder box, the histories, the clipboard pick,
// the start-up address, the toolbar), re-opening the net engine with new
// settings, the command line and the browser's hand-off file, starting a new
// process, the close sequence with its question and the tool windows' unload,
// the close that a finished download asks for, and Terminate. The browser's
// hand-off may come with the page's cookies in a file of their own; they are
// taken here and kept in the net session's memory alone.
#pragma once

#include <string>

namespace tv {

class MainController;

class MainStartup {
  public:
    explicit MainStartup(MainController& controller) : c_(controller) {}

    void load();
    void TarvikNetReInit();
    void CommandLine_Do(const std::string& commandLine, const std::string& cookiesName = {});
    void NewProcess();

    bool closeRequested();
    void closeMainWindow(bool withoutConfirmation);
    bool Terminate();

  private:
    // The page's cookies the browser handed over for this command line go
    // into this window's net session, for its Get and its downloads; the
    // file is deleted whatever it holds.
    void takeHandOffCookies(const std::string& commandLine, const std::string& cookiesName);
    MainController& c_;
};

}  // namespace tv
