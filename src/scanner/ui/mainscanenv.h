// MainScanEnv: the main window's side of the site scanner. The crawl sets the
// window's State, takes over and fills its link list, reads its BASE and
// address boxes, gives the collected list to the filter pad's Reset, logs into
// its log with the show flag, lets the link scanner report on its status bar,
// and opens its preferences at the Scanner page.
#pragma once

#include "scanner/sitescan.h"

namespace tv {

class MainController;

class MainScanEnv : public ScanEnv {
  public:
    explicit MainScanEnv(MainController& controller) : c_(controller) {}

    void setState(int state) override;
    int State() const override;
    std::size_t entryCount() const override;
    std::string entry(std::size_t i) const override;
    void addUnique(const std::string& address) override;
    void setEntries(std::vector<std::string> rows) override;
    std::string base() const override;
    std::string pageAddress() const override;
    ListOrigin listOrigin() const override;
    void SetResetList() override;
    void collectingFrom(const std::string& start) override;
    void addMessage(const std::string& text, bool show) override;
    ProgressSink& mainStatusBar() override;
    void openPreferences() override;

  private:
    MainController& c_;
};

}  // namespace tv
