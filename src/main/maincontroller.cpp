// The controller's own part: State and the add mode's reset, the status bar,
// the command dispatcher, histories, the small menus (parse options, naming,
// Extra, Help, log), and the forwards to its helpers.
#include "main/maincontroller.h"

#include "main/maindownload.h"
#include "main/maindrop.h"
#include "main/mainfilter.h"
#include "main/mainfolder.h"
#include "main/mainget.h"
#include "main/mainlist.h"
#include "main/mainlistio.h"
#include "main/mainreroute.h"
#include "main/mainstartup.h"
#include "main/seenlinks.h"
#include "url/linklist.h"
#include "url/listundo.h"

namespace tv {

// Without a tab, find gives npos and substr keeps the whole caption, so the same call serves a
// fresh caption and one that already carries a shortcut. The old shortcut is replaced, not added
// to: "&Copy\tF5" with "F6" becomes "&Copy\tF6". An empty shortcut still leaves the tab at the
// end.
std::string Menu_SetShortcutText(const std::string& caption, const std::string& shortcut) {
    return caption.substr(0, caption.find('\t')) + "\t" + shortcut;
}

// Only the pair CR LF ends the line; a lone LF stays inside it, so "a\nb\r\nc" gives "a\nb". A
// text without the pair comes back whole, and one that starts with it gives an empty string.
std::string Text_FirstLine(const std::string& text) {
    return text.substr(0, text.find("\r\n"));
}

MainController::MainController(Host& host, SettingsStore& settings, ReRoutePlatform reroutePlatform)
    : host_(host),
      settings_(settings),
      net_(std::make_unique<TvNetGet>(&host)),
      undo_(std::make_unique<ListUndo>(doc_.links())) {
    net_->setObserver(this);
    download_ = std::make_unique<MainDownload>(*this);
    list_ = std::make_unique<MainList>(*this);
    get_ = std::make_unique<MainGet>(*this);
    downloadFolder_ = std::make_unique<MainFolder>(*this);
    startup_ = std::make_unique<MainStartup>(*this);
    reroute_ = std::make_unique<MainReRoute>(*this, std::move(reroutePlatform));
    listio_ = std::make_unique<MainListIo>(*this);
    filter_ = std::make_unique<MainFilter>(*this);
    drop_ = std::make_unique<MainDrop>(*this);
    address_.onChanged = [this](HistoryList::Change c) {
        if (c == HistoryList::Change::Text) doc_.setPageAddress(address_.text());
        if (view_) view_->addressChanged(c);
    };
    folder_.onChanged = [this](HistoryList::Change c) {
        if (view_) view_->folderChanged(c);
    };
    doc_.onReady = [this] { Interface_StatusReady(); };
    doc_.onBaseChanged = [this] {
        if (view_) view_->baseChanged();
    };
}

// Members are destroyed in reverse order of declaration, so the status bar model goes before net_.
// With the observer still set, a status report from the engine while it is torn down would write
// to a model that no longer exists.
MainController::~MainController() {
    net_->setObserver(nullptr);
}

// Nothing is returned, so a caller that depends on which button the user pressed can't use this
// method and has to ask the host itself.
void MainController::message(const std::string& text, const std::string& title, MsgButtons buttons,
                             MsgIcon icon) {
    host_.message({text, title, buttons, icon});
}

// ---------------------------------------------------------------- start-up (MainStartup)

void MainController::TarvikNetReInit() {
    startup_->TarvikNetReInit();
}

void MainController::load() {
    startup_->load();
}

// ---------------------------------------------------------------- State

void MainController::setState(int state) {
    // What a long action does to the list, from its start to its end, is
    // undone as one.
    const bool busy = !StateAllowsStart(state);
    if (busy && !stateStep_) undo_->begin();
    if (!busy && stateStep_) undo_->end();
    stateStep_ = busy;
    state_ = state;
    Interface_Set_State(state);
    if (StateAllowsStart(state)) Interface_StatusReady();
    // A filter edits every row in place: the step's copy of them is made
    // now, the window running between slices, rather than in one go when
    // the first filter gathers its rows.
    if (state == kStateFilterApplies) undo_->keepAllRows([this] { host_.yield(); });
}

// Applies a state to the Get button and the windows without storing it: state_ changes in setState
// only as far as these two methods go, so a direct call here leaves State() and allowed() as they
// were.
void MainController::Interface_Set_State(int state) {
    // Going idle ends an add mode, so the next Get replaces the list again. This holds even while
    // Ctrl is still down; the key has to be pressed anew to add. The test spares a mode that is
    // already kGetReplace a needless set.
    if (state == kStateIdle && get_->addMode() != kGetReplace) get_->setAddMode(kGetReplace);
    if (filterPad) filterPad->stateApplied(state);
    // The pad and the view get the state's number, the generator just a yes or no for its apply
    // button, worked out here from the same state.
    if (generator) generator->stateApplied(ControlEnabled(StateControl::GeneratorApply, state));
    if (view_) view_->stateApplied(state);
}

std::string MainController::getCaption() const {
    return get_->getCaption();
}

int MainController::addMode() const {
    return get_->addMode();
}

void MainController::ctrlPressed() {
    get_->setAddMode(kGetAdd);
}

void MainController::ctrlReleased() {
    get_->setAddMode(kGetReplace);
}

// The count is read at the moment of the call, so whoever changes the list must call this
// afterwards, not before. With three rows the text is "Ready (3 Links)".
void MainController::Interface_StatusReady() {
    status_.setMode(0);
    status_.SetBoth("Ready (" + std::to_string(links().size()) + " Links)", 0);
}

// A percentage of -1 means "same as before", for a bar that only changed its width: after a call
// with 40, a call with -1 sets 40 again. StatusChangedPer goes straight to the bar and doesn't
// touch the remembered value.
void MainController::Interface_Statusbar_Resize(int percent) {
    if (percent != -1) lastPercent_ = percent;
    status_.setPercent(lastPercent_);
}

// Both values are copies derived from the settings, so a change of Auto_Leech or Auto_BuildBase
// shows only after this has run again.
void MainController::Interface_Set() {
    // A value other than 0 and 1 matches neither test and leaves the picture as it was.
    if (settings().Auto_Leech == 0) playPicture_ = 0;
    if (settings().Auto_Leech == 1) playPicture_ = 1;
    // The colour's number is the mode's: 1 bright green, 2 bright red.
    int b = settings().Auto_BuildBase;
    // A number that is neither of the two building modes falls back to kBuildBaseNever, so the
    // view can't receive a colour number outside the three it knows.
    buildBaseColour_ = b == kBuildBaseIfEmpty || b == kBuildBaseEverytime ? b : kBuildBaseNever;
    if (view_) view_->interfaceSetChanged();
}

void MainController::StatusChanged() {
    status_.setCaption(net_->Status());
}

void MainController::StatusChangedPer() {
    status_.setPercent(net_->StatusPer());
}

// ---------------------------------------------------------------- commands, List menu (MainList)

void MainController::TvCommand(int command) {
    const Cmd cmd = static_cast<Cmd>(command);
    // Undo and Redo refuse inside a step; every other command is one.
    if (cmd == Cmd::ListUndo || cmd == Cmd::ListRedo) {
        list_->TvCommand(cmd);
        return;
    }
    ListUndo::Step step(*undo_);
    if (list_->TvCommand(cmd)) return;
    switch (cmd) {
        case Cmd::Get:
        case Cmd::GetAdd:
            // A Get during a download or a filter run would take over its State.
            if (!allowed()) return;
            Task_GetPage(cmd == Cmd::GetAdd ? kGetAdd : kGetReplace, true, true);
            break;
        case Cmd::FilterApply:
        case Cmd::FilterReset:
        case Cmd::FilterStop:
            filter_->TvCommands_FC(command);
            break;
        case Cmd::FilterShow:
            filter_->show();
            break;
        default:
            message("Internal: Command " + std::to_string(command) + " not defined. (frmMain)");
            break;
    }
}

void MainController::zmLIcp_Click(int index) {
    list_->zmLIcp_Click(index);
}

MainController::ListMenuEnables MainController::listMenuEnables() {
    return list_->listMenuEnables();
}

MainController::FileMenuEnables MainController::fileMenuEnables() {
    return list_->fileMenuEnables();
}

void MainController::editEntry() {
    ListUndo::Step step(*undo_);
    list_->editEntry();
}

void MainController::openEntry() {
    list_->openEntry();
}

void MainController::infoEntry() {
    list_->infoEntry();
}

void MainController::selectedRowChanged() {
    list_->selectedRowChanged();
}

// A drag, from the button going down until it comes up, is one step; a
// press whose release never came ends the last one first.
void MainController::listMouseDown(int rowHeight, double y, int topIndex) {
    if (dragStep_) undo_->end();
    undo_->begin();
    dragStep_ = true;
    list_->listMouseDown(rowHeight, y, topIndex);
}

bool MainController::dropAllowed() const {
    return drop_->allowed();
}

bool MainController::dropLinks(const DropFormats& formats) {
    ListUndo::Step step(*undo_);
    return drop_->drop(formats);
}

void MainController::listMouseMove(int rowHeight, double y, int topIndex) {
    list_->listMouseMove(rowHeight, y, topIndex);
}

void MainController::listMouseUp() {
    list_->listMouseUp();
    if (dragStep_) undo_->end();
    dragStep_ = false;
}

// ---------------------------------------------------------------- Get, clipboard (MainGet)

void MainController::cGo_Click() {
    ListUndo::Step step(*undo_);
    get_->cGo_Click();
}

void MainController::listFilledFrom(std::string_view page, bool add) {
    const ListOrigin from = OriginOfPage(page);
    listOrigin_ = add ? CombineOrigins(listOrigin_, from) : from;
}

void MainController::Task_GetPage(int add, bool interactive, bool acceptNonHtml) {
    get_->Task_GetPage(add, interactive, acceptNonHtml);
}

void MainController::doTextScan(const std::string& text, bool add) {
    get_->doTextScan(text, add);
}

void MainController::doTextParse(const std::string& text) {
    get_->doTextParse(text);
}

void MainController::SourceView_Fill(const std::string& text) {
    get_->SourceView_Fill(text);
}

const std::string& MainController::sourceText() const {
    return get_->sourceText();
}

bool MainController::sourceVisible() const {
    return get_->sourceVisible();
}

void MainController::toggleView() {
    get_->toggleView();
}

void MainController::setAddress(const std::string& text) {
    get_->setAddress(text);
}

void MainController::addressFocusIn() {
    get_->setAddressInUse(true);
}

void MainController::addressFocusOut() {
    get_->setAddressInUse(false);
}

bool MainController::addressInUse() const {
    return get_->addressInUse();
}

void MainController::addressPicked(const std::string& text) {
    get_->addressPicked(text);
}

void MainController::ClipboardUrl_Pick(bool atStart) {
    get_->ClipboardUrl_Pick(atStart);
}

void MainController::clipboardMonitorTick() {
    get_->clipboardMonitorTick();
}

const std::string& MainController::rememberedClipboard() const {
    return get_->rememberedClipboard();
}

// Goes to the document directly, not through MainGet, and makes no call to the view itself.
// clearAll, which changes the base from the program's side, tells the view explicitly.
void MainController::setBase(const std::string& text) {
    doc_.setBase(text);
}

void MainController::Task_History_Do() {
    // The tv:: is needed: inside this class the bare name finds the member without parameters,
    // which hides the free function, and the call with six arguments would not compile.
    tv::Task_History_Do(address_, address_.text(), folder_, folder_.text(),
                        settings_.addressHistoryFile(), settings_.folderHistoryFile());
}

// ---------------------------------------------------------------- closing (MainStartup)

void MainController::CommandLine_Do(const std::string& commandLine,
                                    const std::string& cookiesName) {
    startup_->CommandLine_Do(commandLine, cookiesName);
}

bool MainController::closeRequested() {
    return startup_->closeRequested();
}

bool MainController::Terminate() {
    return startup_->Terminate();
}

void MainController::NewProcess() {
    startup_->NewProcess();
}

void MainController::closeMainWindow(bool withoutConfirmation) {
    startup_->closeMainWindow(withoutConfirmation);
}

// ---------------------------------------------------------------- download buttons (MainDownload)

void MainController::startDownload() {
    download_->startDownload();
}

void MainController::pauseDownload() {
    download_->pauseDownload();
}

void MainController::stopDownload() {
    download_->stopDownload();
}

void MainController::doSuck() {
    download_->doSuck();
}

const std::vector<TransferRow>& MainController::transfers() const {
    return download_->transfers();
}

std::vector<PreviewRow> MainController::previewDownload() {
    return download_->preview();
}

std::string MainController::downloadMissingBase() const {
    return download_->missingBase();
}

// ---------------------------------------------------------------- download folder (MainFolder)

void MainController::setFolderFromUser(const std::string& text) {
    downloadFolder_->setFolderFromUser(text);
}

void MainController::folderCheck() {
    downloadFolder_->folderCheck();
}

bool MainController::folderRed() const {
    return downloadFolder_->folderRed();
}

const std::string& MainController::folderTip() const {
    return downloadFolder_->folderTip();
}

void MainController::zmFprefDownloadfolder_Click() {
    downloadFolder_->zmFprefDownloadfolder_Click();
}

std::string MainController::defaultFolder() const {
    return downloadFolder_->defaultFolder();
}

std::vector<std::string> MainController::zmDir_Build() const {
    return downloadFolder_->zmDir_Build();
}

int MainController::favouriteChecked() const {
    return downloadFolder_->favouriteChecked();
}

bool MainController::defaultFolderChecked() const {
    return downloadFolder_->defaultFolderChecked();
}

void MainController::chooseDefaultFolder() {
    downloadFolder_->chooseDefaultFolder();
}

void MainController::chooseFavourite(const std::string& caption) {
    downloadFolder_->chooseFavourite(caption);
}

bool MainController::toolbarVisible() const {
    return downloadFolder_->toolbarVisible();
}

void MainController::toggleToolbar() {
    downloadFolder_->toggleToolbar();
}

// ---------------------------------------------------------------- Re-Route (MainReRoute)

const std::vector<ReRouteMenuItem>& MainController::zmRlist_Build() {
    return reroute_->zmRlist_Build();
}

const std::vector<ReRouteMenuItem>& MainController::reRouteItems() const {
    return reroute_->items();
}

void MainController::reRouteMenuOpened() {
    reroute_->menuOpened();
}

int MainController::reRouteProbe(const std::string& id) {
    return reroute_->probe(id);
}

ReRouteListResult MainController::reRouteChoose(const std::string& name) {
    return reroute_->choose(name);
}

ReRouteListResult MainController::Task_ReRoute_Default() {
    return reroute_->Task_ReRoute_Default();
}

ReRouteListResult MainController::ReRouteList(const std::string& id) {
    return reroute_->ReRouteList(id);
}

// ---------------------------------------------------------------- list files (MainListIo)

void MainController::OpenListfile() {
    listio_->OpenListfile();
}

void MainController::AppendListfile() {
    listio_->AppendListfile();
}

void MainController::SaveListfile() {
    listio_->SaveListfile();
}

void MainController::ExportHtmlFile() {
    listio_->ExportHtmlFile();
}

void MainController::ImportHtmlFile() {
    listio_->ImportHtmlFile();
}

void MainController::Task_ImportClipboard() {
    listio_->Task_ImportClipboard();
}

void MainController::ImportMapFile() {
    listio_->ImportMapFile();
}

bool MainController::Task_ExportHtml(const std::string& path) {
    return listio_->Task_ExportHtml(path);
}

FilenameGenerator& MainController::filenameGenerator() {
    return listio_->generator();
}

// ---------------------------------------------------------------- menus

bool MainController::parseModeChecked(int i) const {
    // Taken from the store directly, because settings() isn't a const method and can't be called
    // here.
    const Settings& s = settings_.values;
    switch (static_cast<ParseMenuItem>(i)) {
        case ParseMenuItem::Links:
            return s.scanlink;
        case ParseMenuItem::Images:
            return s.scanimg;
        case ParseMenuItem::WildSrc:
            return s.scanwildsrc;
        case ParseMenuItem::WildHttp:
            return s.scantxthttp;
        case ParseMenuItem::AutoShowFilterDeck:
            return s.Refiner_AutoShow;
        default:
            return false;
    }
}

void MainController::toggleParseMode(int i) {
    Settings& s = settings();
    switch (static_cast<ParseMenuItem>(i)) {
        case ParseMenuItem::Links:
            s.scanlink = !s.scanlink;
            break;
        case ParseMenuItem::Images:
            s.scanimg = !s.scanimg;
            break;
        case ParseMenuItem::WildSrc:
            s.scanwildsrc = !s.scanwildsrc;
            break;
        case ParseMenuItem::WildHttp:
            s.scantxthttp = !s.scantxthttp;
            break;
        case ParseMenuItem::AutoShowFilterDeck:
            s.Refiner_AutoShow = !s.Refiner_AutoShow;
            // Leaves at once, since this item is no scan mode and can't make the set of scan modes
            // empty.
            return;
        default:
            return;
    }
    // At least one scan mode stays on, with links as the fallback. If only images were on,
    // switching them off turns links on; if only links were on, switching them off turns them on
    // again at once, so the item seems not to react.
    if (!s.scanlink && !s.scanimg && !s.scanwildsrc && !s.scantxthttp) s.scanlink = true;
}

void MainController::parseMenuClosed() {
    // toggleParseMode changes the values in memory only, so several clicks in one opening of the
    // menu cost a single write here.
    settings_.Settings_Write();
}

void MainController::setFilenaming(int i) {
    // The number is stored as passed, without a range check, and isn't written to disk here; the
    // same goes for setFileExists.
    settings().filenaming = i;
}

void MainController::setFileExists(int i) {
    settings().fileexistsdo = i;
}

void MainController::macroMutalis() {
    ListUndo::Step step(*undo_);
    TvCommand(Cmd::ListClear);
    TvCommand(Cmd::Paste);
    TvCommand(Cmd::FilterApply);
    TvCommand(Cmd::CopyList);
}

std::string MainController::seenLinksFile() const {
    // The two parts are joined without a separator, so the program folder has to end with one.
    return settings_.programFolder() + kSeenLinksFileName;
}

void MainController::openCurrentUrl() {
    host_.shellOpen(address_.text());
}

void MainController::clearClipboard() {
    host_.setClipboardText("");
}

void MainController::clearAll() {
    ListUndo::Step step(*undo_);
    get_->clearSource();
    setAddress("");
    doc_.setBase("");
    if (view_) view_->baseChanged();
    links().clear();
}

void MainController::openSupport(bool tutorial) {
    // The setting must hold the server without a scheme and with a closing slash, because the
    // scheme goes in front of it and the page name directly behind it.
    host_.shellOpen("http://" + settings().webserver + "support.php" +
                    (tutorial ? "?page=tutorial" : ""));
}

void MainController::openPreferences(int page) {
    // Comes first, so that the main window is out of the tray before the preferences open. Either
    // link may be null, and then its step is skipped.
    if (view_) view_->leaveTray();
    if (preferences) preferences->openAt(page);
}

void MainController::logListUrls() {
    ListUndo::Step step(*undo_);
    BusyGuard busy(&host_);
    std::string urls = log_.urlsText();
    if (urls.empty()) return;
    if (view_) view_->listShown(false);
    {
        LinkList::Batch batch(links());
        links().clear();
        List_FromText(links(), urls, true);
    }
    if (view_) view_->listShown(true);
    Interface_StatusReady();
}

// ---------------------------------------------------------------- filter pad (MainFilter)

FilterPad& MainController::filterPadDocument() {
    return filter_->pad();
}

bool MainController::FilterDeckLoaded() const {
    // Asks the helper, not the public filterPad link, so the answer doesn't depend on whether a
    // pad window is attached.
    return filter_->loaded();
}

bool MainController::filterDeckVisible() const {
    return filter_->visible();
}

void MainController::ToggleFilterDeck() {
    filter_->ToggleFilterDeck();
}

void MainController::SetResetList() {
    filter_->SetResetList();
}

bool MainController::unloadFilterDeck() {
    return filter_->unload();
}

}  // namespace tv
