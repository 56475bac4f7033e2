// The download run bound to the main window's controller.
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

void MainDownloadEnv::addMessage(const std::string& text, bool show) {
    c_.log().addMessage(text, show);
}

void MainDownloadEnv::Settings_Write() {
    c_.settingsStore().Settings_Write();
}

void MainDownloadEnv::hideFilterPad() {
    FilterPadLink* pad = c_.filterPad;
    if (pad && pad->loaded() && pad->visible()) pad->hide();
}

int MainDownloadEnv::showOverwrite(OverwriteDialog& dialog) {
    return c_.overwrite ? c_.overwrite->showOverwrite(dialog) : kOverwriteSkip;
}

void MainDownloadEnv::closeMainWindow(bool withoutConfirmation) {
    c_.closeMainWindow(withoutConfirmation);
}

std::string MainDownloadEnv::messageTitle() const {
    return kMainCaption;
}

}  // namespace tv
