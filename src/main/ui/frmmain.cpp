// The main window's widgets, its keys and the binding of both to the
// controller; the menus are in frmmainmenus.cpp, the tray mode in
// frmmaintray.cpp.
#include "main/ui/frmmain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cstdlib>
#include <optional>

#include "download/ui/frmoverwrite.h"
#include "download/ui/frmtransfers.h"
#include "main/maindownload.h"
#include "main/ui/frmmainlinks.h"
#include "main/ui/linklistmodel.h"
#include "main/ui/linklistview.h"
#include "tools/ui/ctlstatusbar.h"
#include "tools/ui/frmlog.h"
#include "url/listundo.h"
#include "widgets/icons.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

// 4000 by 4020 twips at 96 dots per inch.
constexpr int kMinWidth = 267;
// There are 1440 twips to the inch, so at 96 dots one pixel is 15 twips: 4020 / 15 gives 268
// exactly, while 4000 / 15 = 266.7 is rounded up to the 267 above.
constexpr int kMinHeight = 268;

// The parent owns the button it returns. The name may be empty, as buildWidgets passes it for the
// toolbar row, because place() then sets the object name.
QToolButton* pictureButton(QWidget* parent, const QString& name, TvIcon icon, const char* tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(tvIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(toQString(tip));
    b->setFixedSize(28, 24);
    return b;
}

// Key rows are compared with the held modifiers for equality, not as a subset, so Ctrl+Alt+Shift+C
// does not match a row that asks for kCtrlAlt.
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// One row of the key table. Each row must set either `command` or `call`: runKey tests `command`
// first and otherwise calls through `call` without a null check.
struct WindowKey {
    std::optional<Qt::KeyboardModifiers> mods;  // exactly these held; none: any
    int key;
    // Compared by inScope with the widget that receives the key; mainKey, which has no such
    // widget, takes just the rows with KeyScope::Window.
    KeyScope scope;
    std::optional<Cmd> command;  // the command it gives, or else
    void (MainController::*call)() = nullptr;
    // Taken from the controls before they see it as a shortcut of theirs.
    bool claimed = false;
};

// The keys the window handles itself, before its controls, in the order they
// are tried: the List menu's keys (whose texts the menu only shows) and
// Enter. Without modifiers given, any modifiers count.
const WindowKey kWindowKeys[] = {
    {Qt::ControlModifier, Qt::Key_Backspace, KeyScope::Window, Cmd::ListClear, nullptr, true},
    {kCtrlAlt, Qt::Key_B, KeyScope::Window, Cmd::ApplyBase},
    {kCtrlAlt, Qt::Key_C, KeyScope::Window, Cmd::CopyList},
    {kCtrlAlt, Qt::Key_V, KeyScope::Window, Cmd::PasteEntry},
    {kCtrlAlt, Qt::Key_D, KeyScope::Window, Cmd::ClearPaste},
    {kCtrlAlt, Qt::Key_X, KeyScope::Window, Cmd::CutList},
    {Qt::NoModifier, Qt::Key_Delete, KeyScope::List, Cmd::DeleteEntry},
    {Qt::ControlModifier, Qt::Key_C, KeyScope::List, Cmd::CopyEntry},
    {Qt::ControlModifier, Qt::Key_V, KeyScope::List, Cmd::Paste},
    {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_C, KeyScope::List, Cmd::CopyList},
    {Qt::ControlModifier, Qt::Key_X, KeyScope::List, Cmd::CutEntry},
    {Qt::ControlModifier, Qt::Key_Z, KeyScope::OutsideText, Cmd::ListUndo},
    {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, KeyScope::OutsideText, Cmd::ListRedo},
    {Qt::NoModifier, Qt::Key_Return, KeyScope::List, {}, &MainController::infoEntry},
    {Qt::NoModifier, Qt::Key_Enter, KeyScope::List, {}, &MainController::infoEntry},
    {{}, Qt::Key_Return, KeyScope::AddressBox, {}, &MainController::cGo_Click},
    {{}, Qt::Key_Enter, KeyScope::AddressBox, {}, &MainController::cGo_Click},
};

// Shared by handleKey and mainKey, so that a key does the same thing whichever of the two found
// its row.
void runKey(MainController& c, const WindowKey& key) {
    if (key.command) {
        c.TvCommand(*key.command);
    } else {
        (c.*key.call)();
    }
}

// A row of the table from which buildWidgets makes the picture buttons of the toolbar.
struct PictureButton {
    ZcAny button;
    TvIcon icon;
    const char* tip;
};

}  // namespace

// Files a button under its number, from where zcAny() fetches it, and names it after that number.
// It has to run before the first zcAny() call for that button; buildWidgets therefore places each
// button before laying out its row.
void frmMain::place(ZcAny button, QAbstractButton* widget) {
    const int index = static_cast<int>(button);
    widget->setObjectName(QStringLiteral("zcAny(%1)").arg(index));
    zcAny_[index] = widget;
}

// The order matters. bindController connects to the widgets, so buildWidgets has to come before
// it, and it ends by installing the application's event filter, which reads txtUrl_, dirText_ and
// list_ on the events it sees.
frmMain::frmMain(MainController& controller, QWidget* parent)
    : QMainWindow(parent), c_(controller) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(toQString(kMainCaption));
    setWindowIcon(tvIcon(TvIcon::Program));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(640, 480);
    buildWidgets();
    buildMenus();
    bindController();
    bindToolWindows();
}

frmMain::~frmMain() {
    unbindToolWindows();
    c_.setView(nullptr);
    c_.undoHistory().onRelease = nullptr;
    if (c_.overwrite == this) c_.overwrite = nullptr;
    if (c_.notifier == &notify_) c_.notifier = nullptr;
    if (c_.generator == &listio_) c_.generator = nullptr;
    if (c_.exportHtml == &listio_) c_.exportHtml = nullptr;
    qApp->removeEventFilter(this);
    delete log_;
}

// ---------------------------------------------------------------- widgets

// The window from top to bottom: the address row, the button row, the
// download folder row (hidden until asked for), the BASE row, the list over
// the log, and the status bar.
void frmMain::buildWidgets() {
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(4, 4, 4, 2);
    v->setSpacing(3);
    buildAddressRow(central, v);
    buildButtonRow(central, v);
    buildFolderRow(central, v);
    buildBaseRow(central, v);
    buildListPane(central, v);

    status_ = new ctlStatusBar(&c_.statusBar(), central);
    status_->setObjectName(QStringLiteral("StatusBar"));
    connect(status_, &ctlStatusBar::changed, this, &frmMain::updateCaption);
    // The speed limit is a setting: a choice here is stored and told like a
    // store of the Download page, so the run under way takes it.
    status_->setSpeedLimit([this] { return c_.settings().netspeedmax; },
                           [this](int rate) {
                               SettingsStore& s = c_.settingsStore();
                               s.values.netspeedmax = rate;
                               s.changed.notify(s.values);
                           },
                           &c_.host());
    v->addWidget(status_);
    setCentralWidget(central);

    log_ = new frmLog(
        c_.log(), zParentLog_, [this] { c_.logListUrls(); }, this);
}

void frmMain::buildAddressRow(QWidget* central, QVBoxLayout* v) {
    auto* row1 = new QHBoxLayout;
    txtUrl_ = new QComboBox(central);
    txtUrl_->setObjectName(QStringLiteral("txtUrl"));
    txtUrl_->setEditable(true);
    txtUrl_->setInsertPolicy(QComboBox::NoInsert);
    txtUrl_->setCompleter(nullptr);
    txtUrl_->setMaxVisibleItems(20);
    txtUrl_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    txtUrl_->setMinimumContentsLength(8);
    txtUrl_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cGo_ = new QPushButton(QStringLiteral("&Get"), central);
    cGo_->setObjectName(QStringLiteral("cGo"));
    cGo_->setToolTip(
        QStringLiteral("Gets all LINKS from URL and fills the list with them. RMB for options."));
    cGo_->setMinimumWidth(64);
    row1->addWidget(txtUrl_, 1);
    row1->addWidget(cGo_);
    v->addLayout(row1);
}

void frmMain::buildButtonRow(QWidget* central, QVBoxLayout* v) {
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(2);
    auto* deck = new QPushButton(QStringLiteral("&FilterDeck"), central);
    deck->setToolTip(QStringLiteral("Display the FilterDeck to filter LINKS in list"));
    place(ZcAny::FilterDeck, deck);
    // In the order of the row, which is also the order of the focus.
    const PictureButton pictures[] = {
        {ZcAny::ApplyFilters, TvIcon::Filter, "Apply FilterDeck's Filters to List directly"},
        {ZcAny::StartDownload, TvIcon::Play, "Start / Continue Download"},
        {ZcAny::PauseDownload, TvIcon::Pause, "Pause Download"},
        {ZcAny::StopDownload, TvIcon::Stop, "Stop Download"},
        {ZcAny::DownloadFolder, TvIcon::Folder, "'Download Folder' - Folder browse"},
        {ZcAny::Filenaming, TvIcon::Naming, "Download filenaming"},
    };
    for (const PictureButton& p : pictures) {
        place(p.button, pictureButton(central, QString(), p.icon, p.tip));
    }
    row2->addWidget(zcAny(ZcAny::FilterDeck));
    row2->addWidget(zcAny(ZcAny::ApplyFilters));
    row2->addSpacing(10);
    row2->addWidget(zcAny(ZcAny::StartDownload));
    row2->addWidget(zcAny(ZcAny::PauseDownload));
    row2->addWidget(zcAny(ZcAny::StopDownload));
    row2->addStretch(1);
    row2->addWidget(zcAny(ZcAny::DownloadFolder));
    row2->addWidget(zcAny(ZcAny::Filenaming));
    v->addLayout(row2);
}

void frmMain::buildFolderRow(QWidget* central, QVBoxLayout* v) {
    dirFrame_ = new QWidget(central);
    dirFrame_->setObjectName(QStringLiteral("dirFrame"));
    auto* row3 = new QHBoxLayout(dirFrame_);
    row3->setContentsMargins(0, 0, 0, 0);
    row3->setSpacing(2);
    dirText_ = new QComboBox(dirFrame_);
    dirText_->setObjectName(QStringLiteral("dirText"));
    dirText_->setEditable(true);
    dirText_->setInsertPolicy(QComboBox::NoInsert);
    dirText_->setToolTip(QStringLiteral("Download Directory"));
    dirText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dirText_->setMinimumContentsLength(8);
    dirText_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dirSelect_ = pictureButton(dirFrame_, QStringLiteral("dirSelect"), TvIcon::Browse,
                               "Browse Download Directory");
    row3->addWidget(dirText_, 1);
    row3->addWidget(dirSelect_);
    dirFrame_->hide();
    v->addWidget(dirFrame_);
}

void frmMain::buildBaseRow(QWidget* central, QVBoxLayout* v) {
    auto* row4 = new QHBoxLayout;
    row4->setSpacing(2);
    auto* build = new QPushButton(QStringLiteral("|->"), central);
    build->setToolTip(QStringLiteral("This generates an often used BASE for you. (Ctrl + B)"));
    build->setFixedWidth(40);
    build->setAutoFillBackground(true);
    place(ZcAny::BuildBase, build);
    txtUrlBase_ = new QLineEdit(central);
    txtUrlBase_->setObjectName(QStringLiteral("txtUrlBase"));
    txtUrlBase_->setToolTip(QStringLiteral("The BASE, every LINK is added to."));
    row4->addWidget(build);
    row4->addWidget(txtUrlBase_, 1);
    v->addLayout(row4);
}

// The link list (or the page source in its place) over the log pane.
void frmMain::buildListPane(QWidget* central, QVBoxLayout* v) {
    splitter_ = new QSplitter(Qt::Vertical, central);
    splitter_->setChildrenCollapsible(false);
    view_ = new QStackedWidget(splitter_);
    list_ = new LinkListView(view_);
    model_ = new LinkListModel(c_.links(), this);
    list_->setLinkModel(model_);
    source_ = new QPlainTextEdit(view_);
    source_->setObjectName(QStringLiteral("TextHtml"));
    source_->setLineWrapMode(QPlainTextEdit::NoWrap);
    source_->setReadOnly(true);
    source_->setPlainText(toQString(kSourceInitialText));
    view_->addWidget(list_);
    view_->addWidget(source_);
    zParentLog_ = new QWidget(splitter_);
    zParentLog_->setObjectName(QStringLiteral("zParentLog"));
    auto* paneLayout = new QVBoxLayout(zParentLog_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    zParentLog_->hide();
    splitter_->addWidget(view_);
    splitter_->addWidget(zParentLog_);
    downloads_ = new frmTransfers(
        [this]() -> const std::vector<TransferRow>& { return c_.transfers(); }, splitter_);
    splitter_->addWidget(downloads_);
    splitter_->setStretchFactor(2, 1);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    v->addWidget(splitter_, 1);
}

// ---------------------------------------------------------------- menus

void frmMain::transfersShown(bool shown) {
    downloads_->follow(shown);
}

void frmMain::popupBelow(QMenu* m, QWidget* button) {
    // The point (0, height) is the button's lower left corner: a button 24 high whose top left is
    // at (100, 50) on the screen opens its menu at (100, 74). exec() runs its own event loop and
    // returns once the menu has closed, which callers rely on to do something afterwards.
    m->exec(button->mapToGlobal(QPoint(0, button->height())));
}

// ---------------------------------------------------------------- binding

void frmMain::bindController() {
    MainController& c = c_;
    c.setView(this);
    c.overwrite = this;
    c.notifier = &notify_;
    c.generator = &listio_;
    c.exportHtml = &listio_;

    connect(cGo_, &QPushButton::clicked, this, [&c] { c.cGo_Click(); });
    connect(zcAny(ZcAny::BuildBase), &QAbstractButton::clicked, this,
            [&c] { c.TvCommand(Cmd::BuildBase); });
    connect(zcAny(ZcAny::FilterDeck), &QAbstractButton::clicked, this,
            [&c] { c.ToggleFilterDeck(); });
    connect(zcAny(ZcAny::StartDownload), &QAbstractButton::clicked, this,
            [&c] { c.startDownload(); });
    connect(zcAny(ZcAny::PauseDownload), &QAbstractButton::clicked, this,
            [&c] { c.pauseDownload(); });
    connect(zcAny(ZcAny::StopDownload), &QAbstractButton::clicked, this,
            [&c] { c.stopDownload(); });
    connect(zcAny(ZcAny::DownloadFolder), &QAbstractButton::clicked, this,
            [&c] { c.zmFprefDownloadfolder_Click(); });
    connect(zcAny(ZcAny::Filenaming), &QAbstractButton::clicked, this,
            [this] { popupBelow(menu(QStringLiteral("zmFprefFile")), zcAny(ZcAny::Filenaming)); });
    connect(zcAny(ZcAny::ApplyFilters), &QAbstractButton::clicked, this, [&c] {
        Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
        if (m & Qt::ShiftModifier) {
            c.TvCommand(Cmd::FilterReset);
        } else if (m & Qt::ControlModifier) {
            c.ToggleFilterDeck();
        } else {
            c.TvCommand(Cmd::FilterApply);
        }
    });
    connect(dirSelect_, &QAbstractButton::clicked, this, [&c] { c.zmFprefDownloadfolder_Click(); });

    connect(txtUrl_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!updating_) c_.setAddress(toBytes(t));
    });
    // A picked entry is the history's own bytes, not its displayed text.
    connect(txtUrl_, &QComboBox::activated, this, [this](int index) {
        const std::vector<std::string>& entries = c_.addressBox().entries();
        if (!updating_ && index >= 0 && static_cast<std::size_t>(index) < entries.size())
            c_.addressPicked(entries[static_cast<std::size_t>(index)]);
    });
    connect(dirText_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!updating_) c_.setFolderFromUser(toBytes(t));
    });
    connect(dirText_, &QComboBox::activated, this, [this](int index) {
        const std::vector<std::string>& entries = c_.folderBox().entries();
        if (!updating_ && index >= 0 && static_cast<std::size_t>(index) < entries.size())
            c_.setFolderFromUser(entries[static_cast<std::size_t>(index)]);
    });
    connect(txtUrlBase_, &QLineEdit::textEdited, this,
            [this](const QString& t) { c_.setBase(toBytes(t)); });

    list_->onDragDown = [&c](int h, double y, int top) { c.listMouseDown(h, y, top); };
    list_->onDragMove = [&c](int h, double y, int top) { c.listMouseMove(h, y, top); };
    list_->onDragUp = [&c] { c.listMouseUp(); };
    list_->onContextMenu = [this](QPoint p) { showListMenu(p); };
    list_->onInfo = [&c] { c.infoEntry(); };
    list_->onDropAllowed = [&c] { return c.dropAllowed(); };
    list_->onDrop = [&c](const DropFormats& f) { return c.dropLinks(f); };
    list_->onSelectedRowChanged = [&c] { c.selectedRowChanged(); };

    // Steps that left the undo history are freed a slice at a time while
    // the window is idle.
    undoRelease_.setInterval(10);
    connect(&undoRelease_, &QTimer::timeout, this, [this] {
        if (!c_.undoHistory().releaseSome(ListUndo::kReleaseSlice)) undoRelease_.stop();
    });
    c.undoHistory().onRelease = [this] {
        if (!undoRelease_.isActive()) undoRelease_.start();
    };

    monitor_.setObjectName(QStringLiteral("timCBmonitor"));
    monitor_.setInterval(1000);
    connect(&monitor_, &QTimer::timeout, this, [&c] { c.clipboardMonitorTick(); });

    log_->onLayout = [] {};

    // The window sees every key before its controls; the button pop-ups come
    // with the right button going down. One filter, on the application, sees
    // them all; a second one on a widget would handle its events twice.
    qApp->installEventFilter(this);
}

// The second stage after the constructor. The controller loads first, then the two menus are
// built, and the clipboard timer starts last, so no tick can come before the rest is set up.
void frmMain::load() {
    c_.load();
    zmDir_Build();
    zmRlist_Build();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The 1024 stands in when Qt reports no screen at all.
    int screenWidth = screen ? screen->geometry().width() : 1024;
    // One and a half screen widths, so that long links can be scrolled to: a screen 1920 wide
    // gives 2880.
    list_->setHorizontalExtent(screenWidth * 3 / 2);
    auto* fsModel = new QFileSystemModel(this);
    // Lets the completer offer folders and drives but no files, and leaves out the entries "." and
    // "..".
    fsModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // An empty root path puts the whole file system in the model, so a path on any drive can be
    // completed.
    fsModel->setRootPath(QString());
    auto* completer = new QCompleter(fsModel, this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    dirText_->setCompleter(completer);
    monitor_.start();
}

// ---------------------------------------------------------------- view updates

void frmMain::stateApplied(int state) {
    auto on = [state](StateControl ctl) { return ControlEnabled(ctl, state); };
    zcAny(ZcAny::StartDownload)->setEnabled(on(StateControl::StartDownload));
    zcAny(ZcAny::PauseDownload)->setEnabled(on(StateControl::PauseDownload));
    zcAny(ZcAny::StopDownload)->setEnabled(on(StateControl::StopDownload));
    dirText_->setEnabled(on(StateControl::FolderBox));
    dirSelect_->setEnabled(on(StateControl::FolderSelect));
    zcAny(ZcAny::BuildBase)->setEnabled(on(StateControl::BuildBase));
    zcAny(ZcAny::DownloadFolder)->setEnabled(on(StateControl::FolderButton));
    zcAny(ZcAny::Filenaming)->setEnabled(on(StateControl::NamingButton));
    cGo_->setEnabled(on(StateControl::Get));
    zcAny(ZcAny::ApplyFilters)->setEnabled(on(StateControl::ApplyFilters));
    updateCaption();
}

void frmMain::updateCaption() {
    const QString caption =
        toQString(MainWindowCaption(windowPresence(), c_.State(), c_.statusBar().Caption()));
    if (caption == windowTitle()) return;
    setWindowTitle(caption);
    tray_.setToolTip(caption);
}

void frmMain::getCaptionChanged() {
    cGo_->setText(toQString(c_.getCaption()));
}

namespace {

// Brings one aspect of a history list to its combo box, as `change` says. Callers set updating_
// around it so that the box's handlers do not take the refill for the user's doing.
void syncCombo(QComboBox* box, const HistoryList& list, HistoryList::Change change) {
    if (change == HistoryList::Change::Entries) {
        // clear() empties the edit field too and adding rows can put the first one into it, so the
        // text is saved here and put back after the refill.
        QString text = box->currentText();
        QStringList items;
        items.reserve(static_cast<qsizetype>(list.entries().size()));
        for (const std::string& e : list.entries()) items << toQString(e);
        box->clear();
        box->addItems(items);
        box->setEditText(text);
    } else if (change == HistoryList::Change::Text) {
        QString t = toQString(list.text());
        // setEditText moves the cursor to the end. Skipping it when the text is already the same
        // lets the user go on typing in the middle of an address.
        if (box->currentText() != t) box->setEditText(t);
    } else {
        box->setEnabled(list.enabled());
    }
}

}  // namespace

void frmMain::addressChanged(HistoryList::Change change) {
    updating_ = true;
    syncCombo(txtUrl_, c_.addressBox(), change);
    // syncCombo put back the text the box was showing; after a change of the entries the history's
    // own text takes its place.
    if (change == HistoryList::Change::Entries)
        txtUrl_->setEditText(toQString(c_.addressBox().text()));
    updating_ = false;
}

void frmMain::folderChanged(HistoryList::Change change) {
    updating_ = true;
    if (change == HistoryList::Change::Enabled) {
        // The State decides whether the folder box is enabled.
    } else {
        syncCombo(dirText_, c_.folderBox(), change);
        // As in addressChanged, the history's text wins over the one that syncCombo has put back.
        if (change == HistoryList::Change::Entries) {
            dirText_->setEditText(toQString(c_.folderBox().text()));
        }
    }
    updating_ = false;
}

void frmMain::applyFolderLook() {
    QPalette p = dirText_->palette();
    // The normal background comes from the application's palette, since the box's own palette may
    // still hold the red of an earlier call, and the box would then never lose it.
    QPalette base = QApplication::palette(dirText_);
    p.setColor(QPalette::Base, c_.folderRed() ? QColor(255, 0, 0) : base.color(QPalette::Base));
    dirText_->setPalette(p);
    // The line edit covers most of the box and draws its own background, so it gets the palette as
    // well.
    dirText_->lineEdit()->setPalette(p);
    zcAny(ZcAny::DownloadFolder)->setToolTip(toQString(c_.folderTip()));
}

// Called when a key is released in the folder box and when the box loses the focus.
void frmMain::folderBoxChecked() {
    // The box's text goes back only when the user changed it: an untouched
    // folder keeps its own bytes, which need not be UTF-8.
    const QString shown = dirText_->currentText();
    // Typing has already gone to the controller through textEdited, so the texts usually agree and
    // only the check runs. A difference means that the text got into the box without that signal,
    // and it is passed on now.
    if (shown != toQString(c_.folderBox().text())) {
        c_.setFolderFromUser(toBytes(shown));
    } else {
        c_.folderCheck();
    }
}

void frmMain::folderLookChanged() {
    applyFolderLook();
}

void frmMain::baseChanged() {
    QString t = toQString(c_.doc().base());
    // Writes only a differing text, because setText moves the cursor to the end; a base that comes
    // back unchanged while the user types leaves the cursor alone.
    if (txtUrlBase_->text() != t) txtUrlBase_->setText(t);
}

void frmMain::sourceChanged() {
    source_->setPlainText(toQString(c_.sourceText()));
}

void frmMain::sourceViewToggled() {
    // The cast gives both branches of the conditional a common type, as two different widget
    // classes have none by themselves.
    view_->setCurrentWidget(c_.sourceVisible() ? static_cast<QWidget*>(source_) : list_);
}

// Nothing is hidden: false holds back the list's painting, and true allows it again and has Qt
// repaint the list.
void frmMain::listShown(bool visible) {
    // Qt views batch their own updates; hiding the list would only flicker.
    list_->setUpdatesEnabled(visible);
}

void frmMain::interfaceSetChanged() {
    zcAny(ZcAny::StartDownload)
        ->setIcon(tvIcon(c_.playPicture() == 1 ? TvIcon::PlayAuto : TvIcon::Play));
    // Starts from the application's palette each time, so a value other than 1 (green) or 2 (red)
    // brings back the normal colour.
    QPalette p = QApplication::palette(zcAny(ZcAny::BuildBase));
    switch (c_.buildBaseColour()) {
        case 1:
            p.setColor(QPalette::Button, QColor(0, 255, 0));
            break;
        case 2:
            p.setColor(QPalette::Button, QColor(255, 0, 0));
            break;
        default:
            break;
    }
    zcAny(ZcAny::BuildBase)->setPalette(p);
}

// The folder row and the ticks of two menu items all show the same controller flag, so they are
// set together.
void frmMain::toolbarChanged() {
    bool on = c_.toolbarVisible();
    dirFrame_->setVisible(on);
    item(QStringLiteral("zmVtb(0)"))->setChecked(on);
    item(QStringLiteral("zmDirAct(1)"))->setChecked(on);
}

void frmMain::focusAddress() {
    txtUrl_->setFocus();
}

void frmMain::leaveTray() {
    if (tray_.active()) tray_.set(false);
}

// Goes through closeEvent, so the controller can still refuse.
void frmMain::closeWindow() {
    close();
}

// Blocks until the question is answered and returns what Ask() gives. The dialog gets copies of
// the two buttons' icons and tool tips as they are now, together with callbacks for what they do.
int frmMain::showOverwrite(OverwriteDialog& question) {
    frmOverwrite::NamingButton folder{zcAny(ZcAny::DownloadFolder)->icon(),
                                      zcAny(ZcAny::DownloadFolder)->toolTip(),
                                      [this](QWidget*) { c_.zmFprefDownloadfolder_Click(); }};
    frmOverwrite::NamingButton naming{zcAny(ZcAny::Filenaming)->icon(),
                                      zcAny(ZcAny::Filenaming)->toolTip(), [this](QWidget* button) {
                                          // The naming mode may change, the policy may not.
                                          c_.Interface_Menu_Savename(false);
                                          popupBelow(menu(QStringLiteral("zmFprefFile")), button);
                                          // popupBelow returns only after the menu has closed, so
                                          // this takes back the call with false above once the
                                          // choice is made.
                                          c_.Interface_Menu_Savename(true);
                                      }};
    frmOverwrite dialog(question, folder, naming, this);
    return dialog.Ask();
}

// ---------------------------------------------------------------- tray

WindowPresence frmMain::windowPresence() const {
    // Tested first, because a window in the tray may be minimised as well. A window hidden for any
    // other reason also counts as being in the tray.
    if (tray_.active() || !isVisible()) return WindowPresence::InTray;
    if (isMinimized()) return WindowPresence::Minimised;
    // A dialog over this window keeps it active.
    return isActiveWindow() ? WindowPresence::Active : WindowPresence::Inactive;
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        tray_.windowStateChanged();
        updateCaption();
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow() &&
               c_.addMode() == 1) {
        // A Ctrl released in another window never reaches this one.
        c_.ctrlReleased();
    }
}

// ---------------------------------------------------------------- keys and mouse

bool frmMain::handleKey(QObject* watched, QKeyEvent* key, bool press) {
    // Returning true takes the key away from the control. Key releases always give false, so
    // eventFilter can go on to check the folder box after them.
    QWidget* w = qobject_cast<QWidget*>(watched);
    // The filter sees the keys of the whole application; those typed in dialogs and other windows
    // are left alone here, and only this window and the log go on.
    if (!w || (w->window() != this && w->window() != log_)) return false;
    // Leaves out the keypad modifier. The Enter key of the number pad carries it, and the list's
    // row for Key_Enter asks for exactly no modifiers, so it would never match otherwise.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    const int k = key->key();
    if (!press) {
        // The release of Ctrl may still report Ctrl as held, so that bit is masked out before the
        // test that no other modifier is down.
        if (k == Qt::Key_Control && (mods & ~Qt::ControlModifier) == Qt::NoModifier &&
            c_.addMode() == 1) {
            c_.ctrlReleased();
        }
        return false;
    }
    // A held Ctrl key repeats its press; only the first one may reach ctrlPressed.
    if (key->isAutoRepeat() && k == Qt::Key_Control) return false;
    // Platforms differ in whether the Ctrl key's own press already carries
    // the Ctrl modifier; what counts is that no other modifier is held.
    if (k == Qt::Key_Control && (mods & ~Qt::ControlModifier) == Qt::NoModifier) {
        c_.ctrlPressed();
        return false;
    }
    for (const WindowKey& b : kWindowKeys) {
        // The first matching row wins. Ctrl+Shift+C in the list passes over the Ctrl+C row, whose
        // modifiers differ, and reaches CopyList; Shift+Enter in the address box still starts a
        // Get, as that row gives no modifiers.
        if (b.key == k && (!b.mods || *b.mods == mods) && inScope(b.scope, w)) {
            runKey(c_, b);
            return true;
        }
    }
    return false;
}

bool frmMain::mainKey(QKeyEvent* key) {
    // The pad has no list or address box: its keys are the window's own keys
    // that act anywhere in it, then the menu accelerators.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    // Rows for the list or the address box are skipped, so Delete and a plain Ctrl+C do not act on
    // the link list from here.
    for (const WindowKey& b : kWindowKeys) {
        if (b.scope == KeyScope::Window && b.key == key->key() && (!b.mods || *b.mods == mods)) {
            runKey(c_, b);
            return true;
        }
    }
    if (QAction* a = accelerator(key)) {
        a->trigger();
        return true;
    }
    return false;
}

bool frmMain::inScope(KeyScope scope, const QWidget* w) const {
    switch (scope) {
        case KeyScope::Window:
            return true;
        case KeyScope::List:
            return w == list_ || w == list_->viewport();
        case KeyScope::OutsideText:
            // A box being typed in keeps its own undo.
            if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
            if (auto* b = qobject_cast<const QComboBox*>(w)) return !b->isEditable();
            if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->isReadOnly();
            return true;
        case KeyScope::AddressBox:
            // An editable combo box takes the keys and the focus itself and
            // hands them to its line edit directly, so both count as the box.
            return w == txtUrl_ || w == txtUrl_->lineEdit();
    }
    return false;
}

QAction* frmMain::accelerator(const QKeyEvent* key) const {
    // The keypad bit is removed because shortcuts are written without it: Ctrl+5 typed on the
    // number pad then equals a shortcut of Ctrl+5.
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const auto& [name, action] : items_) {
        // Items that are disabled or hidden do not count, so their key is left to the control that
        // has the focus.
        if (!action->shortcut().isEmpty() && action->isEnabled() && action->isVisible() &&
            action->shortcut() == pressed) {
            return action;
        }
    }
    return nullptr;
}

// True when an event is seen for the first time. A key pressed in the address box's line edit
// gives true there; if it is ignored and passed up to the combo box and beyond, each of those
// ancestors gives false, so a command cannot run twice.
bool frmMain::firstDelivery(QObject* watched, const QEvent* event) {
    // A key that a widget leaves goes on to its parents as the same event;
    // the window has seen it at the first one.
    auto* w = qobject_cast<QWidget*>(watched);
    // The address alone does not identify an event, as a later one may be created at the same
    // place. The type and the test for an ancestor of the first target tell a passed-on event from
    // a new one.
    if (event == keyEvent_ && event->type() == keyEventType_ && keyTarget_ && w &&
        w != keyTarget_ && w->isAncestorOf(keyTarget_)) {
        return false;
    }
    // Reached only for a first delivery, so keyTarget_ stays the innermost widget while the event
    // climbs. An object that is no widget is stored as null, and handleKey turns it away.
    keyEvent_ = event;
    keyEventType_ = event->type();
    keyTarget_ = w;
    return true;
}

// Installed on the application, so it sees the events of all objects and has to compare `watched`
// itself. Returning true ends the delivery to that object.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease ||
         type == QEvent::ShortcutOverride) &&
        !firstDelivery(watched, event)) {
        return QMainWindow::eventFilter(watched, event);
    }
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            bool press = type == QEvent::KeyPress;
            if (handleKey(watched, static_cast<QKeyEvent*>(event), press)) return true;
            // Checked on the release, when the line edit has already taken in the text of the
            // press.
            if (!press && (watched == dirText_ || watched == dirText_->lineEdit())) {
                folderBoxChecked();
            }
            break;
        }
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(event);
            QWidget* w = qobject_cast<QWidget*>(watched);
            if (!w || (w->window() != this && w->window() != log_)) break;
            // Some of the window's own keys must reach handleKey as key
            // presses, not as a control's editing key (Ctrl+Backspace would
            // delete a word).
            for (const WindowKey& b : kWindowKeys) {
                if (b.claimed && b.key == key->key() && b.mods == key->modifiers() &&
                    inScope(b.scope, w)) {
                    // An accepted ShortcutOverride tells Qt not to treat the key as a shortcut but
                    // to send it as an ordinary KeyPress, which then arrives at handleKey through
                    // this filter.
                    event->accept();
                    return true;
                }
            }
            // A menu accelerator acts wherever the focus is, as it does on the
            // original platform: no control may claim its key first (a line
            // edit takes Ctrl+U as "delete the line" under X11 key bindings).
            prepareForKey(key);
            if (accelerator(key)) {
                // Left unaccepted, the override lets Qt go on to match the key against the
                // shortcuts, while returning true keeps this control from seeing it and claiming
                // it.
                event->ignore();
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            if (watched == cGo_) c_.addressFocusIn();
            break;
        case QEvent::FocusOut:
            if (watched == cGo_ || watched == txtUrl_ || watched == txtUrl_->lineEdit())
                c_.addressFocusOut();
            if (watched == dirText_ || watched == dirText_->lineEdit()) folderBoxChecked();
            break;
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            // The left button goes on to the controls and arrives as their clicked signal.
            if (m->button() != Qt::RightButton) break;
            if (watched == cGo_) {
                popupBelow(menu(QStringLiteral("zmFprefScan")), cGo_);
                // Runs after the menu has closed, because popupBelow waits for it.
                c_.parseMenuClosed();
                return true;
            }
            if (watched == zcAny(ZcAny::DownloadFolder) || watched == dirSelect_) {
                menu(QStringLiteral("zmDir"))->exec(m->globalPosition().toPoint());
                return true;
            }
            if (watched == zcAny(ZcAny::Filenaming)) {
                popupBelow(menu(QStringLiteral("zmFprefFile")), zcAny(ZcAny::Filenaming));
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- close

void frmMain::closeEvent(QCloseEvent* event) {
    // The shutdown below runs once. A further close, such as one that quit() brings about, is
    // simply accepted without asking the controller again.
    if (unloaded_) {
        event->accept();
        return;
    }
    // On a refusal the window stays as it was, with the clipboard timer still running.
    if (!c_.closeRequested()) {
        event->ignore();
        return;
    }
    // Set before onUnloaded and quit(), either of which may lead back into closeEvent.
    unloaded_ = true;
    monitor_.stop();
    event->accept();
    // A callback, when set, takes over the ending completely: neither the immediate exit nor
    // quit() below is reached.
    if (onUnloaded) {
        onUnloaded();
    } else if (!c_.allowed()) {
        // A Get or another long action is running further down this call
        // stack, on an engine that is now closed: the process ends here.
        std::_Exit(0);
    } else {
        // The ordinary end: the event loop is left and the program unwinds normally, whereas _Exit
        // above runs no destructors.
        QCoreApplication::quit();
    }
}

}  // namespace tv
