// The scanner window's widgets, the to-do list's view model, and their
// binding to SiteScan.
#include "scanner/ui/frmscanner.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "tools/ui/ctlstatusbar.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

// Twice the screen's width: how far the to-do list scrolls sideways.
int listExtent() {
    // A null primary screen falls back to 1024 pixels, so the extent is then 2048; a screen 1920
    // wide gives 3840.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return 2 * (screen ? screen->geometry().width() : 1024);
}

}  // namespace

// The to-do list as the list view sees it: one row per entry, every row as
// wide as the list's sideways extent and one line high.
class ScanToDoModel : public QAbstractListModel, public ScanListObserver {
  public:
    // The list is held by reference and read row by row when the view asks; no entry is copied
    // into the model.
    ScanToDoModel(const ScanList& list, int extent, int lineHeight, QObject* parent)
        : QAbstractListModel(parent), list_(list), size_(extent, lineHeight) {}

    // A valid parent means a row is asked for children, and a flat list has none. The count is
    // count_ rather than list_.size(), because the list has already changed when a notification
    // arrives, while Qt must still see the old count until the begin call.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : count_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= count_) return {};
        const auto row = static_cast<std::size_t>(index.row());
        // Between a removal from the list and its notification, count_ can still be larger than
        // the list; such a row yields an empty value instead of reading past the end.
        if (row >= list_.size()) return {};
        if (role == Qt::DisplayRole) return toQString(list_.at(row).address);
        if (role == Qt::SizeHintRole) return size_;
        return {};
    }

    // Qt wants the last row inclusive: first 5 and count 3 announce rows 5 to 7. The count must be
    // at least 1, or the last row would lie before the first. The new size is taken between begin
    // and end, so the list must already hold the new entries when this is called.
    void entriesInserted(std::size_t first, std::size_t count) override {
        beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
        count_ = static_cast<int>(list_.size());
        endInsertRows();
    }
    void entriesRemoved(std::size_t first, std::size_t count) override {
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
        count_ = static_cast<int>(list_.size());
        endRemoveRows();
    }
    // A reset makes the view drop what it knew of the rows, selection included, and ask again for
    // everything.
    void entriesReset() override {
        beginResetModel();
        count_ = static_cast<int>(list_.size());
        endResetModel();
    }

  private:
    const ScanList& list_;
    QSize size_;
    int count_ = 0;  // the rows the view knows of
};

// Builds the scanner first, then the widgets, then the signal connections, and attaches itself as
// the view only at the end, because the callbacks use the widgets without checking for null.
frmScanner::frmScanner(Host& host, const Settings& settings, ScanEnv& env,
                       const ScannerPictures& pictures)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint) {
    setObjectName(QStringLiteral("frmScanner"));
    setWindowTitle(QString::fromUtf8(kScannerCaption));
    resize(520, 380);
    // status_ is passed by reference; it is declared before scan_, so it is built earlier and
    // destroyed later than the scanner that reports on it.
    scan_ = std::make_unique<SiteScan>(host, settings, env, status_);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* menu = new QMenuBar(this);
    zmSpref_ = menu->addAction(QStringLiteral("&Preferences..."));
    zmSpref_->setObjectName(QStringLiteral("zmSpref"));
    v->setMenuBar(menu);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    body->setSpacing(4);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(4);
    txtInStart_ = new QLineEdit(this);
    txtInStart_->setObjectName(QStringLiteral("txtInStart"));
    txtInStart_->setToolTip(
        QStringLiteral("First Page - Enter the URL of the Page where to start scanning."));
    txtInBase_ = new QLineEdit(this);
    txtInBase_->setObjectName(QStringLiteral("txtInBase"));
    txtInBase_->setToolTip(
        QStringLiteral("Scan-Filter: Only add Links to scan beginning like this 'Base'"));
    grid->addWidget(txtInStart_, 0, 0);
    grid->addWidget(txtInBase_, 1, 0);
    grid->setColumnStretch(0, 1);

    const QIcon* icons[] = {&pictures.play, &pictures.pause, &pictures.stop};
    const char* tips[] = {"Start / Continue Download", "Pause Download", "Stop Download"};
    // The index i ties picture, tip, click index and grid column i + 1 together, so the arrays
    // must keep the order of ScanButton: Pause is 1 and sits in column 2.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("zcAny(%1)").arg(i));
        b->setIcon(*icons[i]);
        b->setIconSize(QSize(16, 16));
        b->setToolTip(QString::fromUtf8(tips[i]));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, i] { scan_->zcAny_Click(i); });
        zcAny_[i] = b;
        grid->addWidget(b, 0, i + 1);
    }
    const char* baseCaptions[] = {"|->", "[ - ]", "[ + ]"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(baseCaptions[i]), this);
        b->setObjectName(QStringLiteral("txtInBaseCmd(%1)").arg(i));
        // Tab reaches these buttons, but a mouse click leaves the keyboard focus where it was, for
        // instance in the Base box.
        b->setFocusPolicy(Qt::TabFocus);
        // At least 32 pixels: a caption 14 wide gets 32, one 30 wide gets 42.
        b->setMaximumWidth(std::max(32, b->fontMetrics().horizontalAdvance(b->text()) + 12));
        connect(b, &QPushButton::clicked, this, [this, i] { scan_->txtInBaseCmd_Click(i); });
        txtInBaseCmd_[i] = b;
        grid->addWidget(b, 1, i + 1);
    }
    body->addLayout(grid);

    lstLnkDo_ = new QListView(this);
    lstLnkDo_->setObjectName(QStringLiteral("lstLnkDo"));
    // Lets the view measure one row and use that size for all, which holds because the model
    // returns the same size_ for every row.
    lstLnkDo_->setUniformItemSizes(true);
    lstLnkDo_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstLnkDo_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstLnkDo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int lineHeight = lstLnkDo_->fontMetrics().height() + 2;
    toDoModel_ = new ScanToDoModel(scan_->toDo(), listExtent(), lineHeight, this);
    lstLnkDo_->setModel(toDoModel_);
    scan_->setToDoObserver(toDoModel_);
    body->addWidget(lstLnkDo_, 1);

    info_ = new QLabel(QStringLiteral("Info"), this);
    info_->setObjectName(QStringLiteral("StatusInfoLbl"));
    // Keeps characters in an address that look like markup from being rendered as rich text.
    info_->setTextFormat(Qt::PlainText);
    info_->setMinimumWidth(1);  // a long address never widens the window
    body->addWidget(info_);
    v->addLayout(body, 1);

    statusLbl_ = new ctlStatusBar(&status_, this);
    statusLbl_->setObjectName(QStringLiteral("StatusLbl"));
    v->addWidget(statusLbl_);

    // textEdited fires for the user's typing but not for setText, so code that fills a box must
    // also write the text to the scanner.
    connect(txtInStart_, &QLineEdit::textEdited, this,
            [this](const QString& t) { scan_->setStart(toBytes(t)); });
    connect(txtInBase_, &QLineEdit::textEdited, this,
            [this](const QString& t) { scan_->setBase(toBytes(t)); });
    connect(zmSpref_, &QAction::triggered, this, [this] { scan_->zmSpref_Click(); });

    // Attached before load() so that callbacks raised while loading reach the window. The box
    // texts are copied afterwards, as the view has no callback for a changed start text.
    scan_->setView(this);
    scan_->load();
    txtInStart_->setText(toQString(scan_->start()));
    txtInBase_->setText(toQString(scan_->base()));
}

// The members scan_ and status_ are destroyed before the child widgets, which the QWidget base
// deletes later. Detaching first keeps the scanner from calling into a half-destroyed window and
// the status strip from holding a pointer to a dead model.
frmScanner::~frmScanner() {
    scan_->setView(nullptr);
    scan_->setToDoObserver(nullptr);
    statusLbl_->setModel(nullptr);
}

// The passed State is ignored; the scanner's button table is asked instead, so the rules stay in
// one place.
void frmScanner::stateApplied(int) {
    const bool start = scan_->buttonEnabled(ScanButton::Start);
    zcAny_[0]->setEnabled(start);
    zcAny_[1]->setEnabled(scan_->buttonEnabled(ScanButton::Pause));
    zcAny_[2]->setEnabled(scan_->buttonEnabled(ScanButton::Stop));
    for (QPushButton* b : txtInBaseCmd_) b->setEnabled(start);
}

void frmScanner::captionChanged() {
    setWindowTitle(toQString(scan_->caption()));
}

void frmScanner::infoChanged() {
    info_->setText(toQString(scan_->infoText()));
    // Paints now instead of waiting for the event loop, so the counts show even while the crawl is
    // busy.
    info_->repaint();
}

// setText raises no textEdited, so the new Base is not sent back to the scanner.
void frmScanner::baseChanged() {
    txtInBase_->setText(toQString(scan_->base()));
}

void frmScanner::focusStart() {
    txtInStart_->setFocus(Qt::OtherFocusReason);
}

QPoint frmScanner::PlaceOver(const QRect& owner, const QSize& outer, const QRect& screen) {
    QPoint at = owner.topLeft() +
                QPoint((owner.width() - outer.width()) / 2, (owner.height() - outer.height()) / 2);
    at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - outer.width())));
    at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - outer.height())));
    return at;
}

// Shown the first time without a place of its own, just before it appears:
// over the window it is opened from (the main window, active then), else
// where the desktop puts it. Its frame is not known before that first show;
// the owner's stands in for it.
void frmScanner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || testAttribute(Qt::WA_Moved)) return;
    const QWidget* owner = QApplication::activeWindow();
    if (!owner || owner == this) return;
    const QSize outer = owner->frameGeometry().size() - owner->geometry().size() + size();
    move(PlaceOver(owner->frameGeometry(), outer, owner->screen()->availableGeometry()));
}

// An ignored event keeps the window open and makes close(), and with it unload(), return false.
void frmScanner::closeEvent(QCloseEvent* event) {
    if (!scan_->closeRequested()) {
        event->ignore();
        return;
    }
    event->accept();
    // Runs while the window is still shown, since Qt hides it after this handler returns; an unset
    // callback is skipped.
    if (onUnloaded) onUnloaded();
}

}  // namespace tv
