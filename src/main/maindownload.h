// The main window's download. MainDownload owns the download buttons (start,
// pause, stop, and the refusal over an empty list) and the download run they
// drive. MainDownloadEnv is the window's side of that run: the run reads and
// writes the window's State (so the Pause, Continue and Stop buttons act
// between entries and during a read), takes the rows, the BASE and the page
// address from the window's boxes, logs into its log with the show flag,
// saves its settings, hides its filter pad, asks the file-exists question
// through its dialog and ends with its close sequence.
#pragma once

#include <vector>

#include "core/settingsnotice.h"
#include "download/downloadrun.h"
#include "download/preview.h"
#include "main/mainlinks.h"

namespace tv {

class MainController;

// Whether the end of a run is told by a desktop notice too: when the user
// would not see the status bar say it.
bool NotifyAtRunEnd(WindowPresence presence);

// The main window's caption: while it is minimised or in the tray and a
// download runs (or is paused), the status caption in front of the
// program's name, so the task bar tells how far the run is; else the name.
std::string MainWindowCaption(WindowPresence presence, int state, const std::string& status);

class MainDownloadEnv : public DownloadEnv {
  public:
    explicit MainDownloadEnv(MainController& controller) : c_(controller) {}

    int State() const override;
    void setState(int state) override;
    std::size_t entryCount() const override;
    std::string entry(std::size_t i) const override;
    void selectEntry(std::size_t i) override;
    std::string base() const override;
    std::string pageAddress() const override;
    ListOrigin listOrigin() const override;
    void addMessage(const std::string& text, bool show) override;
    void Settings_Write() override;
    void hideFilterPad() override;
    int showOverwrite(OverwriteDialog& dialog) override;
    void closeMainWindow(bool withoutConfirmation) override;
    // Tells the desktop, when the window is out of sight, with an action
    // that opens the download folder.
    void runEnded(const std::string& caption) override;
    std::string messageTitle() const override;
    void showTransfers(bool shown) override;
    std::string stateFolder() const override;

  private:
    MainController& c_;
};

class MainDownload {
  public:
    explicit MainDownload(MainController& controller);

    void startDownload();
    void pauseDownload();
    void stopDownload();
    // The run over the whole list with the window's own engine.
    void doSuck();
    // The run's verdicts on the list as it stands: the rows, the BASE box,
    // the download folder and the naming that doSuck would take now.
    std::vector<PreviewRow> preview();
    // MissingBaseText over the list and the BASE box: "" when a run may start.
    std::string missingBase() const;
    const std::vector<TransferRow>& transfers() const { return run_.transfers(); }
    // For an exit that ends the process while a read is still running.
    void removeTemporaryFile() { run_.removeTemporaryFile(); }

  private:
    bool refuseEmptyList();
    // Relative rows and no BASE: said in the log and a box, and the run does
    // not start, rather than failing each of those rows after the others.
    bool refuseMissingBase();

    MainController& c_;
    MainDownloadEnv env_;
    DownloadRun run_;
    // A new netspeedmax (the Download page, the status strip's menu) acts
    // on the run under way.
    SettingsNotice::Subscription speedChanged_;
};

}  // namespace tv
