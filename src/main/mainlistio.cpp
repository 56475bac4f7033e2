// The main window's side of the list files, imports, the export and the
// filename generator.
#include "main/mainlistio.h"

#include "main/maincontroller.h"

namespace tv {

// Connects the list file commands and the filename generator to the main controller. Both get the
// host and this object as their environment, and what they ask of it is forwarded to the
// controller, so no list or State is held here. The guarded commands ask for the File menu's rules
// at each call. c_ is declared before io_ and generator_ and is therefore set before either is
// built.
MainListIo::MainListIo(MainController& controller)
    : c_(controller), io_(controller.host(), *this), generator_(controller.host(), *this) {}

void MainListIo::OpenListfile() {
    // The rule is worked out at the moment of the call; when it says no, the command returns
    // without a message.
    if (c_.fileMenuEnables().openList) io_.OpenListfile();
}

void MainListIo::OpenListfileAt(const std::string& path) {
    if (c_.fileMenuEnables().openList) io_.OpenListfileAt(path);
}

void MainListIo::AppendListfile() {
    if (c_.fileMenuEnables().appendList) io_.AppendListfile();
}

void MainListIo::ExportHtmlFile() {
    if (c_.fileMenuEnables().exportHtml) io_.ExportHtmlFile();
}

void MainListIo::ImportHtmlFile() {
    if (c_.fileMenuEnables().importHtml) io_.ImportHtmlFile();
}

void MainListIo::Task_ImportClipboard() {
    if (c_.fileMenuEnables().importClipboard) io_.Task_ImportClipboard();
}

int MainListIo::State() const {
    return c_.State();
}

void MainListIo::setState(int state) {
    c_.setState(state);
}

LinkList& MainListIo::links() {
    return c_.links();
}

void MainListIo::setLinksVisible(bool visible) {
    // Without a view there is nothing to hide or show, and the request is dropped.
    if (c_.view_) c_.view_->listShown(visible);
}

void MainListIo::SetResetList() {
    c_.SetResetList();
}

ProgressSink& MainListIo::statusBar() {
    return c_.statusBar();
}

void MainListIo::Interface_Status(const std::string& text) {
    c_.Interface_Status(text);
}

void MainListIo::Interface_StatusReady() {
    c_.Interface_StatusReady();
}

void MainListIo::Interface_Statusbar_Resize(int percent) {
    c_.Interface_Statusbar_Resize(percent);
}

std::string MainListIo::base() const {
    return c_.doc().base();
}

std::string MainListIo::pageAddress() const {
    // Reads the box as it stands at the call, not an address remembered from an earlier Get.
    return c_.addressBox().text();
}

std::string MainListIo::programFolder() const {
    return c_.settingsStore().programFolder();
}

std::string MainListIo::textTypes() const {
    return c_.settings().Scanner_TextTypes;
}

void MainListIo::listReplacedByUser() {
    c_.listMadeLocal();
}

// An imported file or the clipboard: the user's own choice of rows.
void MainListIo::doTextScan(const std::string& text, bool add) {
    if (!add) c_.listMadeLocal();
    c_.doTextScan(text, add);
}

void MainListIo::SourceView_Fill(const std::string& text) {
    c_.SourceView_Fill(text);
}

bool MainListIo::showExportHtml(ExportHtmlOptions& options) {
    // With no export dialog linked the result is false and options stay untouched, so the caller
    // sees the same answer as when the dialog itself returns false.
    return c_.exportHtml && c_.exportHtml->showExportHtml(options);
}

void MainListIo::Interface_Set_State(int state) {
    c_.Interface_Set_State(state);
}

}  // namespace tv
