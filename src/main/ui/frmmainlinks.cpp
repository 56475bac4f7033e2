// The scanner and info windows as frmMain loads, shows and unloads them, and
// their links given to the controller.
#include "main/ui/frmmainlinks.h"

#include "main/maincontroller.h"
#include "main/ui/frmmain.h"
#include "scanner/ui/mainscanenv.h"
#include "tools/ui/frminfo.h"
#include "tools/urlinfo.h"

namespace tv {

// Opens, hides and unloads two tool windows for the controller, which reaches them through one
// link object each. bindToolWindows makes both links and lends the controller their raw pointers;
// unbindToolWindows takes those back before it destroys the links. The scanner's window is made
// anew after each unload and reports its own end through onUnloaded, while the info window is made
// once and afterwards only shown or closed.
MainScannerLink::MainScannerLink(MainController& controller,
                                 std::function<ScannerPictures()> pictures)
    : c_(controller),
      pictures_(std::move(pictures)),
      env_(std::make_unique<MainScanEnv>(controller)) {}

MainScannerLink::~MainScannerLink() {
    delete window_;
    // leaving_ turns null by itself once the deferred deletion has run, so this frees a window
    // that is still waiting and otherwise deletes null.
    delete leaving_.data();
}

bool MainScannerLink::visible() const {
    return window_ && window_->isVisible();
}

void MainScannerLink::showWindow() {
    if (!window_) {
        window_ = new frmScanner(c_.host(), c_.settings(), *env_, pictures_());
        window_->onUnloaded = [this] {
            // Told from inside the window's close: it goes once that returns.
            leaving_ = window_;
            window_->deleteLater();
            // Cleared at once, so loaded() is false already and a showWindow before the deferred
            // deletion makes a second, fresh window.
            window_ = nullptr;
        };
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MainScannerLink::hideWindow() {
    if (window_) window_->hide();
}

bool MainScannerLink::unload() {
    if (window_) window_->unload();
    // The window's answer is read from the pointer: onUnloaded cleared it during the call, or the
    // window refused and it still stands.
    return window_ == nullptr;
}

MainInfoLink::MainInfoLink(MainController& controller, QWidget* mainWindow)
    : c_(controller), mainWindow_(mainWindow) {}

MainInfoLink::~MainInfoLink() {
    window_.reset();
}

void MainInfoLink::make() {
    if (window_) return;
    info_ = std::make_unique<UrlInfo>(c_.host(), c_.settings(), c_.links());
    window_ = std::make_unique<frmInfo>(*info_, mainWindow_.data());
}

bool MainInfoLink::loaded() const {
    return window_ && window_->isVisible();
}

void MainInfoLink::showWindow() {
    make();
    window_->show();
}

void MainInfoLink::hideWindow() {
    if (window_) window_->hide();
}

bool MainInfoLink::unload() {
    // closeClick may leave the window up, so the result comes from asking loaded() again.
    if (loaded()) info_->closeClick();
    return !loaded();
}

void MainInfoLink::GetInfo(const std::string& address, const std::string& referrer,
                           const std::string& base) {
    make();
    window_->GetInfo(address, nullptr, referrer, base);
}

// ---------------------------------------------------------------- frmMain

void frmMain::bindToolWindows() {
    scannerLink_ = std::make_unique<MainScannerLink>(c_, [this] {
        return ScannerPictures{zcAny(ZcAny::StartDownload)->icon(),
                               zcAny(ZcAny::PauseDownload)->icon(),
                               zcAny(ZcAny::StopDownload)->icon()};
    });
    infoLink_ = std::make_unique<MainInfoLink>(c_, this);
    c_.scanner = scannerLink_.get();
    c_.infoWindow = infoLink_.get();
}

void frmMain::unbindToolWindows() {
    // Only a pointer that is still this window's own link is cleared; a link that someone else has
    // put there stays.
    if (c_.scanner == scannerLink_.get()) c_.scanner = nullptr;
    if (c_.infoWindow == infoLink_.get()) c_.infoWindow = nullptr;
    scannerLink_.reset();
    infoLink_.reset();
}

frmScanner* frmMain::scannerWindow() const {
    // Needs a bound link: call it between bindToolWindows and unbindToolWindows.
    return scannerLink_->window();
}

frmInfo* frmMain::infoWindow() const {
    return infoLink_->window();
}

}  // namespace tv
