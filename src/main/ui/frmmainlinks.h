// frmMain's links to two of the tool windows it opens. The site scanner is
// loaded when F6 first shows it (its boxes take the main window's address
// and BASE then) and unloaded when it closes, which it may refuse; the main
// window's close asks it through the same unload. The URL info window is
// made on its first opening and counts as loaded while it is shown, since
// its Close forgets what it showed.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "main/mainlinks.h"
#include "scanner/ui/frmscanner.h"

namespace tv {

class MainController;
class MainScanEnv;
class UrlInfo;
class frmInfo;

class MainScannerLink : public ToolWindowLink {
  public:
    // pictures: the main window's play, pause and stop pictures, taken at
    // every load.
    MainScannerLink(MainController& controller, std::function<ScannerPictures()> pictures);
    ~MainScannerLink() override;

    bool loaded() const override { return window_ != nullptr; }
    bool visible() const override;
    // Loads the window when it is not loaded, shows it and brings it up.
    void showWindow() override;
    void hideWindow() override;
    bool unload() override;

    frmScanner* window() const { return window_; }

  private:
    MainController& c_;
    std::function<ScannerPictures()> pictures_;
    std::unique_ptr<MainScanEnv> env_;
    frmScanner* window_ = nullptr;
    // An unloaded window waiting for its deferred deletion.
    QPointer<frmScanner> leaving_;
};

class MainInfoLink : public InfoWindowLink {
  public:
    MainInfoLink(MainController& controller, QWidget* mainWindow);
    ~MainInfoLink() override;

    bool loaded() const override;
    bool visible() const override { return loaded(); }
    void showWindow() override;
    void hideWindow() override;
    // Close, as its button does; a window that is asking a server waits.
    bool unload() override;
    void GetInfo(const std::string& address, const std::string& referrer,
                 const std::string& base) override;

    frmInfo* window() const { return window_.get(); }

  private:
    void make();

    MainController& c_;
    QPointer<QWidget> mainWindow_;
    std::unique_ptr<UrlInfo> info_;
    std::unique_ptr<frmInfo> window_;  // goes before the UrlInfo it binds
};

}  // namespace tv
