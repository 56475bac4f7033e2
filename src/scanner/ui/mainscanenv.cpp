// The site scanner bound to the main window's controller.
#include "scanner/ui/mainscanenv.h"

#include "main/maincontroller.h"
#include "url/linklist.h"

namespace tv {

namespace {
// The opener's entry of the Scanner page, as the main window numbers them.
constexpr int kScannerPreferencesEntry = 8;
}  // namespace

void MainScanEnv::setState(int state) {
    c_.setState(state);
}

int MainScanEnv::State() const {
    return c_.State();
}

std::size_t MainScanEnv::entryCount() const {
    return c_.doc().links().size();
}

std::string MainScanEnv::entry(std::size_t i) const {
    const LinkList& list = c_.doc().links();
    return i < list.size() ? list.row(i) : std::string();
}

void MainScanEnv::addUnique(const std::string& address) {
    List_AddUnique(address, c_.links());
}

void MainScanEnv::setEntries(std::vector<std::string> rows) {
    c_.links().assign(std::move(rows));
}

std::string MainScanEnv::base() const {
    return c_.doc().base();
}

std::string MainScanEnv::pageAddress() const {
    return c_.addressBox().text();
}

ListOrigin MainScanEnv::listOrigin() const {
    return c_.listOrigin();
}

void MainScanEnv::collectingFrom(const std::string& start) {
    c_.listFilledFrom(start, true);
}

void MainScanEnv::SetResetList() {
    c_.SetResetList();
}

void MainScanEnv::addMessage(const std::string& text, bool show) {
    c_.log().addMessage(text, show);
}

ProgressSink& MainScanEnv::mainStatusBar() {
    return c_.statusBar();
}

void MainScanEnv::openPreferences() {
    c_.openPreferences(kScannerPreferencesEntry);
}

}  // namespace tv
