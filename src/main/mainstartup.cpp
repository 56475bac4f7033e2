// Start-up, the command line and closing.
#include "main/mainstartup.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/cmdline.h"
#include "core/textfile.h"
#include "main/maincontroller.h"
#include "main/maindownload.h"
#include "main/mainfilter.h"
#include "main/mainfolder.h"
#include "main/mainlistio.h"
#include "main/mainreroute.h"
#include "net/handoffcookies.h"

namespace tv {

namespace fs = std::filesystem;

void MainStartup::TarvikNetReInit() {
    TvNetGet& net = c_.net();
    net.NetClose();
    const Settings& s = c_.settings();
    net.NetInit(s);
}

void MainStartup::load() {
    SettingsStore& store = c_.settingsStore();
    TarvikNetReInit();
    c_.setState(kStateIdle);
    c_.downloadFolder_->load();
    History_Load(c_.addressBox(), store.addressHistoryFile());
    History_Load(c_.folderBox(), store.folderHistoryFile());
    c_.Interface_Set();
    c_.ClipboardUrl_Pick(true);
    // Must follow the history load and the clipboard pick, as it fills the box just when both left
    // it empty.
    if (c_.addressBox().text().empty()) c_.setAddress(" http://");
    // This call toggles, so it counts on the toolbar being hidden at this point. The setting is
    // the one closeRequested stored.
    if (c_.settings().Tlb_DownloadDirectory) c_.toggleToolbar();
    c_.downloadFolder_->setFolderText(c_.settings().savedir);
}

void MainStartup::takeHandOffCookies(const std::string& commandLine,
                                     const std::string& cookiesName) {
    HandOffCookies taken =
        TakeHandOffCookies(c_.settingsStore().programFolder(), cookiesName, commandLine);
    if (taken.lines.empty()) return;
    c_.net().setSessionCookies(std::move(taken.lines));
    // The session reads its cookies when it opens.
    TarvikNetReInit();
}

void MainStartup::CommandLine_Do(const std::string& commandLine, const std::string& cookiesName) {
    if (!cookiesName.empty()) takeHandOffCookies(commandLine, cookiesName);
    CommandLineStart start = CommandLine_Split(commandLine);
    if (!start.error.empty()) {
        c_.message(start.error);
        return;
    }
    if (start.form == CommandLineStart::Form::Plain) {
        c_.setAddress(start.address);
        c_.cGo_Click();
        return;
    }
    // A file the file manager opened tarvik on: as File > Open does, or the
    // pad shown with that file's filters.
    if (start.form == CommandLineStart::Form::ListFile) {
        c_.listio_->OpenListfileAt(start.localFile);
        return;
    }
    if (start.form == CommandLineStart::Form::PasteList) {
        c_.TvCommand(Cmd::PasteList);
        return;
    }
    if (start.form == CommandLineStart::Form::PadFile) {
        c_.filter_->show();
        c_.filter_->pad().ReadFile(start.localFile);
        return;
    }
    const std::string path = c_.settingsStore().programFolder() + start.handoffFile;
    std::optional<std::string> text = File_ReadText(path, &c_.host());
    std::error_code ec;
    fs::remove(path, ec);
    if (!text) {
        c_.message("The hand-off file could not be read: " + path);
        return;
    }
    c_.setAddress(start.address);
    c_.Task_History_Do();
    c_.doTextParse(*text);
    // The browser names the page the rows came from; the rows themselves are
    // as hostile as the page.
    c_.listFilledFrom(start.address, false);
    c_.doc().Task_Buildbase(c_.settings().Auto_BuildBase);
    c_.reroute_->afterHandOff();
}

void MainStartup::NewProcess() {
    // Without a launcher or a known path nothing is started. The new process gets an empty
    // argument list.
    if (c_.launcher && !c_.executablePath.empty()) {
        c_.launcher->startDetached(c_.executablePath, {});
    }
}

bool MainStartup::closeRequested() {
    // Runs before the question, so it takes effect even when the user then answers No.
    c_.Task_History_Do();
    if (c_.settings().confirmclose && !c_.closingWithoutConfirmation) {
        MsgResult answer = c_.host().message(
            {"do you really want to quit tarvik ?", kMainCaption, MsgButtons::YesNo});
        if (answer != MsgResult::Yes) return false;
    }
    // A window that is still loaded after its unload refused it.
    auto refuses = [](ToolWindowLink* window) {
        // A window that is absent or not loaded cannot refuse.
        if (!window || !window->loaded()) return false;
        window->unload();
        return window->loaded();
    };
    // The filter deck is asked first; if it refuses, the scanner is not asked to unload at all.
    bool cancel = !c_.unloadFilterDeck();
    if (!cancel) cancel = refuses(c_.scanner);
    if (!cancel) {
        if (c_.view_) c_.view_->leaveTray();
        c_.net().NetClose();
        // The window may end the process before a running download unwinds.
        c_.download_->removeTemporaryFile();
    }
    // From here on the steps run for a refused close too; just the return value tells the two
    // apart.
    if (c_.generator && c_.generator->loaded()) c_.generator->unload();
    c_.log().unload();
    if (c_.infoWindow && c_.infoWindow->loaded()) c_.infoWindow->unload();
    // Must be set before Settings_Write, or the file would keep the toolbar's earlier state.
    c_.settings().Tlb_DownloadDirectory = c_.toolbarVisible();
    c_.settingsStore().Settings_Write();
    return !cancel;
}

void MainStartup::closeMainWindow(bool withoutConfirmation) {
    c_.closingWithoutConfirmation = withoutConfirmation;
    if (c_.view_) {
        c_.view_->closeWindow();
    } else {
        // With no view the close sequence runs directly and its answer is dropped.
        closeRequested();
    }
    // A close that was refused (the filter pad or the scanner said no) leaves
    // the next one by the user to ask again.
    c_.closingWithoutConfirmation = false;
}

bool MainStartup::Terminate() {
    MsgResult answer = c_.host().message(
        {"Are you really shure, you want to Terminate tarvik ?\r\n\r\nTerminate means, tarvik is "
         "kicked out of memory, for example if you can not stop the Scanner or the a Beta won't "
         "quit from Mem on normal Exit and you don't want to use the Taskmanager for this...",
         std::string("Terminate ") + kMainCaption, MsgButtons::YesNo, MsgIcon::Question, 1});
    if (answer != MsgResult::Yes) return false;
    // This path does not pass through closeRequested, so the temporary file is removed here. True
    // reports the user's consent; the method does not end the process itself.
    c_.download_->removeTemporaryFile();
    return true;
}

}  // namespace tv
