// MainController: the main window without its widgets. It owns the window's
// State, the link document (list, BASE, page address, reset copy), the two
// histories, the status bar and log models and the net engine; it runs the
// command dispatcher and the small menus (parse options, naming, Re-Route,
// Extra, Help) itself and hands each larger concern to a helper in a file
// named after it: mainlist (list commands, the List menu's rules), mainget
// (Get, the source view, the clipboard monitor), mainfolder (the download
// folder box, favourites, the toolbar), mainstartup (start-up, the command
// line, closing), maindownload (the download buttons, the run and the notice
// at its end), mainlistio (list files, imports, the export, the filename
// generator), mainfilter (the filter pad, its reset copy and its window) and
// maindrop (drops onto the list). Its
// public members are the names the window and the tests use; for a helper's
// concern they are one-line forwards. The Qt window binds its widgets to it;
// tests drive it through a scripted host.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/history.h"
#include "core/host.h"
#include "core/settings.h"
#include "download/downloadrun.h"
#include "download/preview.h"
#include "main/commands.h"
#include "main/linkbase.h"
#include "main/mainlinks.h"
#include "main/mainstate.h"
#include "main/preferences.h"
#include "net/tvnetget.h"
#include "reroute/reroute.h"
#include "tools/logmodel.h"
#include "tools/statusbar.h"
#include "url/listorigin.h"

namespace tv {

inline constexpr const char* kMainCaption = "tarvik - the handy tool";
inline constexpr const char* kSourceInitialText = "-not initialized-";
inline constexpr std::size_t kSourceViewChars = 32000;

// The List menu's items by the index its handler receives: the item's own
// index in the menu, the Paste Special items' index + 1000 and the Cut items'
// index + 2000. The window names its items by the same numbers.
enum class ListMenuItem : int {
    CopyList = 0,
    CopyEntry = 1,
    CopyBaseEntry = 2,
    SeparatorCopy = 3,
    Paste = 4,
    PasteSpecial = 5,  // submenu
    SeparatorPaste = 6,
    ClearPaste = 7,
    Cut = 8,  // submenu
    Clear = 9,
    SeparatorBase = 10,
    ApplyBase = 11,
    Sort = 12,
    PasteSpecialEntry = 1000,
    PasteSpecialList = 1001,
    CutEntry = 2000,
    CutList = 2001,
};

// The Parse options menu's items (zmFprefScans(0..3), then Auto-Show FilterDeck).
enum class ParseMenuItem : int {
    Links = 0,
    Images = 1,
    WildSrc = 2,
    WildHttp = 3,
    AutoShowFilterDeck = 4,
};

// These two travel as plain ints (a setting, a parameter that other windows
// pass), so they convert like the State values do.
// Get replaces the list or adds to it.
enum GetAddMode : int {
    kGetReplace = 0,
    kGetAdd = 1,
};

// A menu item's caption up to its first tab, a tab, and the shortcut text.
std::string Menu_SetShortcutText(const std::string& caption, const std::string& shortcut);
// The part of a text before its first CR LF.
std::string Text_FirstLine(const std::string& text);

// What the window shows; every callback is told after the change.
class MainView {
  public:
    virtual ~MainView() = default;
    virtual void stateApplied(int /*state*/) {}  // Interface_Set_State ran
    virtual void getCaptionChanged() {}
    virtual void addressChanged(HistoryList::Change) {}
    virtual void folderChanged(HistoryList::Change) {}
    virtual void folderLookChanged() {}  // box colour or the folder button's tool tip
    virtual void baseChanged() {}
    virtual void sourceChanged() {}
    virtual void sourceViewToggled() {}
    virtual void listShown(bool /*visible*/) {}  // hidden while many rows go in
    virtual void interfaceSetChanged() {}        // play picture, BuildBase colour
    virtual void toolbarChanged() {}
    virtual void focusAddress() {}
    virtual void leaveTray() {}
    // Whether the user has the window before him, for the notice at a
    // download's end.
    virtual WindowPresence windowPresence() const { return WindowPresence::Active; }
    // Closes the window through its close sequence (closeRequested).
    virtual void closeWindow() {}
    // A run with several downloads at once begins or ends: the Downloads
    // panel follows it (MainController::transfers) meanwhile.
    virtual void transfersShown(bool /*shown*/) {}
};

class MainDownload;
class MainList;
class MainGet;
class MainFolder;
class MainStartup;
class MainReRoute;
class MainListIo;
class FilenameGenerator;
class MainFilter;
class MainDrop;
class FilterPad;
class ListUndo;
struct DropFormats;

class MainController : public NetObserver {
  public:
    // `reroutePlatform` reaches the Re-Route targets; its empty members are
    // this system's own.
    MainController(Host& host, SettingsStore& settings, ReRoutePlatform reroutePlatform = {});
    ~MainController() override;
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    void setView(MainView* view) { view_ = view; }

    // --- links to other windows and services (each may be null)
    FilterPadLink* filterPad = nullptr;
    ToolWindowLink* scanner = nullptr;
    GeneratorLink* generator = nullptr;
    InfoWindowLink* infoWindow = nullptr;
    PreferencesLink* preferences = nullptr;
    ExportHtmlLink* exportHtml = nullptr;  // frmExportHtml; none: every export is cancelled
    OverwriteLink* overwrite = nullptr;    // the file-exists dialog; none: Skip
    ProcessLauncher* launcher = nullptr;
    DesktopNotifier* notifier = nullptr;       // none: a run's end shows in the status bar only
    BrowserMenuSwitch* browserMenu = nullptr;  // the preferences' Browser Menu On / Off
    std::string executablePath;                // what New Process starts
    // Where the download run keeps its resume records; "" keeps none.
    std::string stateFolder;

    // --- owned data
    Host& host() { return host_; }
    SettingsStore& settingsStore() { return settings_; }
    Settings& settings() { return settings_.values; }
    LinkDocument& doc() { return doc_; }
    LinkList& links() { return doc_.links(); }
    // Every list change that a command, an edit, a drop or a long action
    // (from the State leaving 0 or 2 until it returns) makes is one step.
    ListUndo& undoHistory() { return *undo_; }
    HistoryList& addressBox() { return address_; }
    HistoryList& folderBox() { return folder_; }
    StatusBarModel& statusBar() { return status_; }
    LogModel& log() { return log_; }
    TvNetGet& net() { return *net_; }
    // Where the list's rows came from, which decides whether a file: row may
    // be opened: a Get or a hand-off of a remote page makes it Remote, until
    // the list is emptied or replaced by the user's own rows.
    ListOrigin listOrigin() const { return listOrigin_; }
    // Rows got from `page` replaced the list's (add false) or joined them.
    void listFilledFrom(std::string_view page, bool add);
    void listMadeLocal() { listOrigin_ = ListOrigin::Local; }

    // --- start-up (MainStartup)
    // The load sequence's steps that are not about widgets: engine, State 0,
    // folder, histories, Interface_Set, clipboard pick, start-up address,
    // toolbar. Menus are built by the window from zmDir_Build/zmRlist_Build.
    void load();
    // Closes the net engine and opens it again with the agent and proxy settings.
    void TarvikNetReInit();

    // --- State
    int State() const { return state_; }
    void setState(int state);
    void Interface_Set_State(int state);
    bool controlEnabled(StateControl c) const { return ControlEnabled(c, state_); }
    bool allowed() const { return StateAllowsStart(state_); }

    // Get button caption ("&Get" or "A&dd") and the add mode (MainGet).
    std::string getCaption() const;
    int addMode() const;
    void ctrlPressed();   // the Ctrl key alone went down
    void ctrlReleased();  // the Ctrl key went up with no modifier left

    // --- status bar
    void Interface_Status(const std::string& text) { status_.setCaption(text); }
    void Interface_StatusReady();
    void Interface_Statusbar_Resize(int percent);

    // Interface_Set: which play picture (0 or 1) and which BuildBase colour
    // (0 window colour, 1 bright green, 2 bright red).
    void Interface_Set();
    int playPicture() const { return playPicture_; }
    int buildBaseColour() const { return buildBaseColour_; }

    // --- commands; the list commands run in MainList
    void TvCommand(int command);
    void TvCommand(Cmd command) { TvCommand(static_cast<int>(command)); }
    // The List menu's items by their index (Paste Special +1000, Cut +2000).
    void zmLIcp_Click(int index);

    struct ListMenuEnables {
        bool copyEntry, copyBaseEntry, cutEntry, copyList, cutList, clear, applyBase, sort, cut;
        bool paste, pasteSpecial, clearPaste;
        bool undo, redo;
    };
    ListMenuEnables listMenuEnables();
    struct FileMenuEnables {
        bool openList, appendList, exportHtml, importHtml, importClipboard;
    };
    FileMenuEnables fileMenuEnables();

    // List menu items that are not TvCommand numbers.
    void editEntry();  // "&Edit..." (F2)
    void openEntry();  // "Open in &Browser..."
    void infoEntry();  // "&Info...", Enter and double click on the list
    void selectedRowChanged();
    // Drag move with the left button: the mouse's y over the list, the row
    // height and the topmost visible row.
    void listMouseDown(int rowHeight, double y, int topIndex);
    void listMouseMove(int rowHeight, double y, int topIndex);
    void listMouseUp();
    // A drop onto the list from another program (MainDrop): whether one is
    // taken now, and adding what it holds (false: refused or nothing in it).
    bool dropAllowed() const;
    bool dropLinks(const DropFormats& formats);

    // --- Get (MainGet)
    void cGo_Click();
    void Task_GetPage(int add, bool interactive, bool acceptNonHtml);
    void doTextScan(const std::string& text, bool add);
    void doTextParse(const std::string& text);
    void SourceView_Fill(const std::string& text);
    const std::string& sourceText() const;
    bool sourceVisible() const;
    void toggleView();  // "&Toggle List/Source" (Ctrl+U)

    // --- address box and clipboard monitor
    void setAddress(const std::string& text);  // by the program or the user's typing
    void addressFocusIn();                     // the Get button got the focus
    void addressFocusOut();
    bool addressInUse() const;
    void addressPicked(const std::string& text);  // an entry picked from the drop-down list
    void ClipboardUrl_Pick(bool atStart);
    void clipboardMonitorTick();  // timCBmonitor, every 1000 ms
    const std::string& rememberedClipboard() const;

    void setBase(const std::string& text);  // the user edited the BASE box

    // --- histories
    void Task_History_Do();

    // --- command line, close, processes (MainStartup)
    // cookiesName: the hand-off cookies file the browser's start named
    // (net/handoffcookies.h), empty when none.
    void CommandLine_Do(const std::string& commandLine, const std::string& cookiesName = {});
    // The close check and unload; false when the close is cancelled.
    bool closeRequested();
    bool closingWithoutConfirmation = false;
    // Asks; true when the process is to end at once without writing anything
    // (only the temporary file of a running download is removed first).
    bool Terminate();
    void NewProcess();
    // Auto_Close: the close sequence, without the quit question when asked.
    void closeMainWindow(bool withoutConfirmation);

    // --- download buttons and the run (MainDownload)
    void startDownload();
    void pauseDownload();
    void stopDownload();
    // The run over the whole list with the window's own engine.
    void doSuck();
    // What that run would do with each row, found without a request.
    std::vector<PreviewRow> previewDownload();
    std::string downloadMissingBase() const;  // MainDownload::missingBase
    // The files under way of a run with several at once.
    const std::vector<TransferRow>& transfers() const;

    // --- download folder, favourites, toolbar (MainFolder)
    void setFolderFromUser(const std::string& text);  // edit, pick, key release, focus out
    void folderCheck();
    bool folderRed() const;
    const std::string& folderTip() const;  // tool tip of zcAny(5)
    void zmFprefDownloadfolder_Click();    // the folder picker
    std::string defaultFolder() const;     // program folder + "tmp/"

    // Favourites menu.
    std::vector<std::string> zmDir_Build() const;
    int favouriteChecked() const;  // index of the checked favourite, -1 none
    bool defaultFolderChecked() const;
    void chooseDefaultFolder();
    void chooseFavourite(const std::string& caption);

    bool toolbarVisible() const;
    void toggleToolbar();

    // --- parse options, naming, Re-Route, Extra, Help
    bool parseModeChecked(int i) const;  // by ParseMenuItem
    void toggleParseMode(int i);
    void parseMenuClosed();  // the button's pop-up closed: the settings are written
    void setFilenaming(int i);
    void setFileExists(int i);
    void Interface_Menu_Savename(bool enabled) { savenameEnabled_ = enabled; }
    bool savenameEnabled() const { return savenameEnabled_; }

    // --- Re-Route (MainReRoute)
    // The whole Re-Route menu, rebuilt at load and when the preferences were
    // applied: every target probed, the default entry named after its target.
    const std::vector<ReRouteMenuItem>& zmRlist_Build();
    // The menu as last built (before the first build, its fixed items).
    const std::vector<ReRouteMenuItem>& reRouteItems() const;
    // The menu opens: the automation items take their checks from the settings.
    void reRouteMenuOpened();
    // Runs the menu item of that name.
    ReRouteListResult reRouteChoose(const std::string& name);
    // Whether a target is installed (greater than 0), for the preferences.
    int reRouteProbe(const std::string& id);
    ReRouteListResult Task_ReRoute_Default();
    ReRouteListResult ReRouteList(const std::string& id);

    void macroMutalis();
    // Extra's "Only New Links": the setting onlynew, and the store it keeps in
    // the program folder.
    bool onlyNewChecked() const { return settings_.values.onlynew; }
    void toggleOnlyNew() { settings().onlynew = !settings().onlynew; }
    std::string seenLinksFile() const;
    void openCurrentUrl();
    void clearClipboard();
    void clearAll();
    void openSupport(bool tutorial);
    void openPreferences(int page);  // by PrefPage

    // --- list files, imports, the export, the generator (MainListIo)
    // The File menu's zmFlist items; each does nothing in a State that its
    // enabling rule forbids.
    void OpenListfile();
    void AppendListfile();
    void SaveListfile();
    void ExportHtmlFile();
    void ImportHtmlFile();
    void Task_ImportClipboard();
    void ImportMapFile();
    bool Task_ExportHtml(const std::string& path);
    FilenameGenerator& filenameGenerator();

    // --- log
    void ToggleLog() { log_.ToggleLog(); }
    void logListUrls();

    // --- the filter pad (MainFilter); commands 3000 to 3003 reach it too
    // The pad itself, which its window shows: document, reset copy, applying.
    FilterPad& filterPadDocument();
    bool FilterDeckLoaded() const;
    bool filterDeckVisible() const;  // the View menu's check mark
    void ToggleFilterDeck();
    // The link list becomes the pad's reset copy (loading the pad without
    // showing it); State 2 when the list holds rows.
    void SetResetList();
    // Saves and empties the pad (closing, a download's start); false when it
    // stays loaded.
    bool unloadFilterDeck();

    // NetObserver
    void StatusChanged() override;
    void StatusChangedPer() override;

  private:
    // The helpers are parts of this class, each one concern; they reach the
    // view and the shared pieces directly.
    friend class MainList;
    friend class MainGet;
    friend class MainFolder;
    friend class MainStartup;
    friend class MainDownload;
    friend class MainReRoute;
    friend class MainListIo;
    friend class MainFilter;
    friend class MainDrop;
    friend class MainDownloadEnv;

    void ready() { Interface_StatusReady(); }
    void message(const std::string& text, const std::string& title = kMainCaption,
                 MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

    Host& host_;
    SettingsStore& settings_;
    MainView* view_ = nullptr;
    std::unique_ptr<TvNetGet> net_;
    LinkDocument doc_;
    std::unique_ptr<ListUndo> undo_;  // over doc_'s list, so it goes first
    bool stateStep_ = false;          // a step is open for a long action's State
    bool dragStep_ = false;           // ... for a drag with the left button
    HistoryList address_;
    HistoryList folder_;
    StatusBarModel status_;
    LogModel log_;
    std::unique_ptr<MainDownload> download_;
    std::unique_ptr<MainList> list_;
    std::unique_ptr<MainGet> get_;
    std::unique_ptr<MainFolder> downloadFolder_;
    std::unique_ptr<MainStartup> startup_;
    std::unique_ptr<MainReRoute> reroute_;
    std::unique_ptr<MainListIo> listio_;
    std::unique_ptr<MainFilter> filter_;
    std::unique_ptr<MainDrop> drop_;

    ListOrigin listOrigin_ = ListOrigin::Local;
    int state_ = 0;
    int lastPercent_ = 0;
    int playPicture_ = 0;
    int buildBaseColour_ = 0;
    bool savenameEnabled_ = true;
};

}  // namespace tv
