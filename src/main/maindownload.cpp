// The download buttons and the download run bound to the main window's
// controller.
#include "main/maindownload.h"

#include "main/maincontroller.h"

namespace tv {

int MainDownloadEnv::State() const {
    return c_.State();
}

void MainDownloadEnv::setState(int state) {
    c_.setState(state);
}

std::size_t MainDownloadEnv::entryCount() const {
    return c_.doc().links().size();
}

std::string MainDownloadEnv::entry(std::size_t i) const {
    const LinkList& list = c_.doc().links();
    return i < list.size() ? list.row(i) : std::string();
}

void MainDownloadEnv::selectEntry(std::size_t i) {
    LinkList& list = c_.links();
    if (i < list.size()) list.select(static_cast<int>(i));
}

std::string MainDownloadEnv::base() const {
    return c_.doc().base();
}

std::string MainDownloadEnv::pageAddress() const {
    return c_.addressBox().text();
}

ListOrigin MainDownloadEnv::listOrigin() const {
    return c_.listOrigin();
}

void MainDownloadEnv::addMessage(const std::string& text, bool show) {
    c_.log().addMessage(text, show);
}

void MainDownloadEnv::Settings_Write() {
    c_.settingsStore().Settings_Write();
}

void MainDownloadEnv::hideFilterPad() {
    // Closing it, as its close box does: the default file is saved.
    c_.unloadFilterDeck();
}

int MainDownloadEnv::showOverwrite(OverwriteDialog& dialog) {
    return c_.overwrite ? c_.overwrite->showOverwrite(dialog) : kOverwriteSkip;
}

void MainDownloadEnv::closeMainWindow(bool withoutConfirmation) {
    c_.closeMainWindow(withoutConfirmation);
}

bool NotifyAtRunEnd(WindowPresence presence) {
    return presence != WindowPresence::Active;
}

std::string MainWindowCaption(WindowPresence presence, int state, const std::string& status) {
    const bool away = presence == WindowPresence::Minimised || presence == WindowPresence::InTray;
    const bool running = state >= kStateDownloading && state <= kStateStopping;
    if (!away || !running || status.empty()) return kMainCaption;
    return status + " - " + kMainCaption;
}

void MainDownloadEnv::runEnded(const std::string& caption) {
    if (!c_.notifier || !c_.view_ || !NotifyAtRunEnd(c_.view_->windowPresence())) return;
    // The folder this run wrote into, whatever the box holds when the
    // notice is clicked.
    Host& host = c_.host();
    c_.notifier->notify(kMainCaption, caption,
                        [&host, folder = c_.settings().savedir] { host.shellOpen(folder); });
}

void MainDownloadEnv::showTransfers(bool shown) {
    if (c_.view_) c_.view_->transfersShown(shown);
}

std::string MainDownloadEnv::messageTitle() const {
    return kMainCaption;
}

std::string MainDownloadEnv::stateFolder() const {
    return c_.stateFolder;
}

MainDownload::MainDownload(MainController& controller)
    : c_(controller),
      env_(controller),
      run_(controller.host(), controller.net(), controller.settings(), controller.statusBar(),
           env_),
      speedChanged_(c_.settingsStore().changed.subscribe([this](const Settings& now) {
          if (now.netspeedmax != run_.speedLimit().rate()) run_.setSpeedLimit(now.netspeedmax);
      })) {}

bool MainDownload::refuseEmptyList() {
    // A run under way can always be continued, paused or stopped: "Clear all"
    // works in any State, and a paused run over a cleared list would
    // otherwise never end.
    if (!c_.links().empty() || !c_.allowed()) return false;
    c_.message(
        "There are no links to be downloaded ! You first have to get an URL before "
        "downloading.");
    return true;
}

bool MainDownload::refuseMissingBase() {
    const std::string text = missingBase();
    if (text.empty()) return false;
    env_.addMessage(text, false);
    c_.message(text, kMainCaption, MsgButtons::Ok, MsgIcon::Exclamation);
    return true;
}

void MainDownload::startDownload() {
    if (refuseEmptyList()) return;
    if (!c_.allowed()) {
        c_.setState(kStateDownloading);
    } else if (!refuseMissingBase()) {
        doSuck();
    }
}

void MainDownload::doSuck() {
    run_.doSuck();
}

std::vector<PreviewRow> MainDownload::preview() {
    BusyGuard busy(&c_.host());  // a long list takes a moment
    return PreviewDownload(c_.doc().links().rows(), env_.base(), c_.settings().savedir,
                           c_.settings().filenaming, c_.stateFolder, c_.listOrigin(),
                           c_.settings().fileexistsdo);
}

std::string MainDownload::missingBase() const {
    return MissingBaseText(c_.doc().links().rows(), env_.base());
}

void MainDownload::pauseDownload() {
    if (refuseEmptyList()) return;
    c_.setState(kStatePauseRequested);
}

void MainDownload::stopDownload() {
    if (refuseEmptyList()) return;
    MsgResult answer =
        c_.host().message({"Do you want to stop your current Download ?", "Stop pressed",
                           MsgButtons::YesNoCancel, MsgIcon::None, 2});
    if (answer != MsgResult::Yes) return;
    c_.net().NetUrlReadStop();
    c_.setState(kStateStopRequested);
}

}  // namespace tv
