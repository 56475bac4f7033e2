// frmMain: the main window "tarvik - the handy tool". Owns the widgets, the
// menus and their shortcuts (their table is frmmainmenus.cpp), the tray mode
// (frmmaintray.h), the desktop notices (frmmainnotify.h), the log window,
// the export dialog and the filename generator's window (frmmainlistio.h),
// shows the file-exists dialog over itself, is the filter pad window's owner
// (FilterDeckOwner; start-up makes that window), and binds them all to the
// MainController, which owns everything they show. The scanner and the info
// window reach the controller through the links in frmmainlinks.h.
#pragma once

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <memory>

#include "filter/ui/frmrefinenew.h"
#include "main/maincontroller.h"
#include "main/ui/frmmainlistio.h"
#include "main/ui/frmmainnotify.h"
#include "main/ui/frmmaintray.h"

namespace tv {

class ctlStatusBar;
class frmInfo;
class frmLog;
class frmTransfers;
class frmScanner;
class LinkListModel;
class LinkListView;
class MainInfoLink;
class MainScannerLink;

// The zcAny buttons; the values are their indexes, which their object names
// ("zcAny(5)") and the State table's rows carry.
enum class ZcAny : int {
    BuildBase = 0,      // "|->"
    FilterDeck = 1,     // shows the filter pad
    StartDownload = 2,  // start or continue
    PauseDownload = 3,
    StopDownload = 4,
    DownloadFolder = 5,  // left button: the folder dialog; right: the favourites
    Filenaming = 6,      // the naming menu
    ApplyFilters = 7,    // the filter pad's filters on the list
};
inline constexpr int kZcAnyCount = 8;

// Where a key of the window's own acts.
enum class KeyScope { Window, List, AddressBox, OutsideText };

class frmMain : public QMainWindow, public MainView, public OverwriteLink, public FilterDeckOwner {
    Q_OBJECT
  public:
    explicit frmMain(MainController& controller, QWidget* parent = nullptr);
    ~frmMain() override;

    MainController& controller() { return c_; }

    // The load sequence of the window (engine, menus, State 0, histories,
    // clipboard pick, toolbar, folder completion). Called once, before show.
    void load();

    // --- widgets by their names in the window
    QComboBox* txtUrl() const { return txtUrl_; }
    QPushButton* cGo() const { return cGo_; }
    QAbstractButton* zcAny(ZcAny b) const { return zcAny_[static_cast<int>(b)]; }
    QAbstractButton* zcAny(int i) const { return zcAny_[i]; }
    QWidget* dirFrame() const { return dirFrame_; }
    QComboBox* dirText() const { return dirText_; }
    QToolButton* dirSelect() const { return dirSelect_; }
    QLineEdit* txtUrlBase() const { return txtUrlBase_; }
    LinkListView* ListLinks() const { return list_; }
    LinkListModel* listModel() const { return model_; }
    QPlainTextEdit* TextHtml() const { return source_; }
    QWidget* zParentLog() const { return zParentLog_; }
    ctlStatusBar* StatusBar() const { return status_; }
    frmLog* logWindow() const { return log_; }
    frmTransfers* downloadsPanel() const { return downloads_; }
    QTimer* timCBmonitor() const { return &const_cast<frmMain*>(this)->monitor_; }
    QSystemTrayIcon* trayIcon() const { return tray_.icon(); }
    bool inTray() const { return tray_.active(); }
    // The desktop notices at a download's end.
    frmMainNotify& notices() { return notify_; }
    // The site scanner and the URL info window; null while not loaded.
    frmScanner* scannerWindow() const;
    frmInfo* infoWindow() const;
    // The filename generator's window (null until F9 loads it) and the
    // export dialog (null until the first export).
    frmFiler* filerWindow() const { return listio_.filer(); }
    frmExportHtml* exportDialog() const { return listio_.exportDialog(); }

    // Menus and items by name ("zmF", "zmLIcp(4)", ...); null when unknown.
    QMenu* menu(const QString& name) const;
    QAction* item(const QString& name) const;
    // Runs the enabling rules that a menu applies when it opens.
    void prepareMenu(const QString& name);

    // Rebuild the favourites and the Re-Route menu (at load and when the
    // preferences are applied); the Re-Route menu probes every target.
    void zmDir_Build();
    void zmRlist_Build();

    // The tray mode; available only where the desktop has a notification area
    // (tests force it).
    void Tray_Set(bool on) { tray_.set(on); }
    void setTrayAvailable(bool available) { tray_.setAvailable(available); }

    // Called instead of ending the process when Terminate is confirmed, and
    // after the main window has unloaded (tests replace them).
    std::function<void()> onTerminate;
    std::function<void()> onUnloaded;

    // MainView
    void stateApplied(int state) override;
    void getCaptionChanged() override;
    void addressChanged(HistoryList::Change change) override;
    void folderChanged(HistoryList::Change change) override;
    void folderLookChanged() override;
    void baseChanged() override;
    void sourceChanged() override;
    void sourceViewToggled() override;
    void listShown(bool visible) override;
    void interfaceSetChanged() override;
    void toolbarChanged() override;
    void focusAddress() override;
    void leaveTray() override;
    WindowPresence windowPresence() const override;
    void closeWindow() override;
    void transfersShown(bool shown) override;

    // OverwriteLink: frmOverwrite, modal over this window, with the folder
    // choice and the naming menu (its file-exists items disabled) on its
    // naming buttons.
    int showOverwrite(OverwriteDialog& question) override;

    // FilterDeckOwner: the pad's keys go through the window's own key
    // handling, so the window's keys and menu accelerators act there too.
    QWidget* mainWindow() override { return this; }
    void mainCommand(int command) override { c_.TvCommand(command); }
    void ToggleFilterDeck() override { c_.ToggleFilterDeck(); }
    bool mainKey(QKeyEvent* key) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The caption tells the download's progress while the window is away.
    void updateCaption();

  private:
    void buildWidgets();
    void buildAddressRow(QWidget* central, QVBoxLayout* v);
    void buildButtonRow(QWidget* central, QVBoxLayout* v);
    void buildFolderRow(QWidget* central, QVBoxLayout* v);
    void buildBaseRow(QWidget* central, QVBoxLayout* v);
    void buildListPane(QWidget* central, QVBoxLayout* v);
    void place(ZcAny button, QAbstractButton* widget);
    void buildMenus();
    void bindController();
    // The scanner's and the info window's links (frmmainlinks.cpp).
    void bindToolWindows();
    void unbindToolWindows();
    void popupBelow(QMenu* menu, QWidget* button);
    void showListMenu(QPoint globalPos);
    // The Re-Route menu as the controller's items say, and its check marks.
    void fillReRouteMenu(const std::vector<ReRouteMenuItem>& items);
    void applyReRouteChecks();
    bool handleKey(QObject* watched, QKeyEvent* key, bool press);
    bool inScope(KeyScope scope, const QWidget* w) const;
    // False for a key event that goes on to a parent of the widget that had it.
    bool firstDelivery(QObject* watched, const QEvent* event);
    // An item's key acts only when the item's rule enables it now: its
    // menu's rules run before the key is matched, as if the menu opened.
    void prepareForKey(const QKeyEvent* key);
    // The enabled item whose accelerator the key is, if any.
    QAction* accelerator(const QKeyEvent* key) const;
    void applyFolderLook();
    // The folder box check on a key release or the loss of the focus.
    void folderBoxChecked();

    MainController& c_;
    QComboBox* txtUrl_ = nullptr;
    QPushButton* cGo_ = nullptr;
    QAbstractButton* zcAny_[kZcAnyCount] = {};
    QWidget* dirFrame_ = nullptr;
    QComboBox* dirText_ = nullptr;
    QToolButton* dirSelect_ = nullptr;
    QLineEdit* txtUrlBase_ = nullptr;
    QStackedWidget* view_ = nullptr;
    LinkListView* list_ = nullptr;
    LinkListModel* model_ = nullptr;
    QPlainTextEdit* source_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* zParentLog_ = nullptr;
    ctlStatusBar* status_ = nullptr;
    frmLog* log_ = nullptr;
    frmTransfers* downloads_ = nullptr;  // the Downloads panel, beside the log
    QTimer monitor_;
    QTimer undoRelease_;
    frmMainTray tray_{*this};
    frmMainNotify notify_{*this, [this] { return tray_.active() ? tray_.icon() : nullptr; }};
    std::unique_ptr<MainScannerLink> scannerLink_;
    std::unique_ptr<MainInfoLink> infoLink_;
    frmMainListIo listio_{*this, c_.filenameGenerator()};

    std::map<QString, QMenu*> menus_;
    std::map<QString, QAction*> items_;
    std::vector<QAction*> favourites_;
    std::vector<QAction*> rerouteItems_;

    bool unloaded_ = false;
    bool updating_ = false;  // the program sets a box's text
    // The key event last seen, the kind and the widget it went to first.
    const QEvent* keyEvent_ = nullptr;
    QEvent::Type keyEventType_ = QEvent::None;
    QPointer<QWidget> keyTarget_;
};

}  // namespace tv
