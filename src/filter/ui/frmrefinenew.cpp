// The FilterDeck window: its widgets and their binding to the pad.
#include "filter/ui/frmrefinenew.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "core/host.h"
#include "core/settings.h"
#include "main/commands.h"
#include "main/mainstate.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

// The sizes in the settings are twips, 15 to a pixel at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
constexpr int kDefaultWidthTwips = 3000;
// How far a group moves its filters' editors in (the list's level step).
constexpr int kNestIndent = 15;

// The parent owns the button. The Expanding policy lets the buttons of a grid row share its width,
// and the explicit minimum of 20 overrides the size hint, so a narrow window may squeeze a button
// below the width of its caption.
QToolButton* commandButton(QWidget* parent, const QString& name, const char* caption,
                           const char* tip = nullptr) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumWidth(20);
    return b;
}

}  // namespace

frmRefineNew::frmRefineNew(FilterPad& pad, Settings& settings, FilterDeckOwner& owner)
    : QWidget(owner.mainWindow(),
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      pad_(pad),
      settings_(settings),
      owner_(owner) {
    setObjectName(QStringLiteral("frmRefineNew"));
    setWindowTitle(QString::fromUtf8(FilterPad::kCaption));

    container_ = new QWidget(this);
    container_->setObjectName(QStringLiteral("zList"));
    container_->installEventFilter(this);
    list_ = new Glist(
        pad_.list(),
        [this](GlistControl& control, QWidget* parent) -> QWidget* {
            auto* filter = dynamic_cast<FilterGen*>(&control);
            return filter ? new FilterEditor(*filter, pad_.host(), parent) : nullptr;
        },
        container_);
    scroll_ = new QScrollBar(Qt::Vertical, container_);
    scroll_->setObjectName(QStringLiteral("zScroll"));
    scroll_->setSingleStep(GlistModel::kRowHeight);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) { list_->move(0, -v); });
    connect(list_, &Glist::listHeightChanged, this, [this] { updateScrollRange(); });

    buildCommands();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(container_, 1);
    v->addWidget(commands_);
    // Narrower, the editors and the command captions would be cut.
    setMinimumWidth(std::max(usableWidth(), commands_->sizeHint().width()));

    qApp->installEventFilter(this);
}

// The width at which an editor of each type gets its minimum one nesting
// level in, beside the scroll bar: measured on one editor of each type.
int frmRefineNew::usableWidth() const {
    int widest = 0;
    const QStringList names = toQString(FilterNames()).split(QLatin1Char(','));
    for (const QString& name : names) {
        FilterGen probe(settings_);
        probe.setFilter(name.toStdString());
        FilterEditor editor(probe, pad_.host(), nullptr);
        if (editor.panel()) widest = std::max(widest, editor.panel()->minimumSizeHint().width());
    }
    return widest + kNestIndent + scroll_->sizeHint().width();
}

frmRefineNew::~frmRefineNew() {
    // Undoes the installation in the constructor before the window is taken apart and its children
    // are deleted.
    qApp->removeEventFilter(this);
}

// Builds two rows of four: Add, Del, the Buildbase button and Why? above; Apply, Reset, Save and
// Read below. The clicks run the public methods or go to the pad or the owner, so the buttons hold
// no logic beyond the choice between Apply and Stop.
void frmRefineNew::buildCommands() {
    commands_ = new QWidget(this);
    commands_->setObjectName(QStringLiteral("zCommands"));
    auto* grid = new QGridLayout(commands_);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    gcmd_[0] = commandButton(commands_, QStringLiteral("Gcmd(0)"), "&Add");
    gcmd_[1] = commandButton(commands_, QStringLiteral("Gcmd(1)"), "&Del");
    zcAny_ = commandButton(commands_, QStringLiteral("zcAny(0)"), "|->",
                           "Buildbase (like in main window)");
    apply_[0] =
        commandButton(commands_, QStringLiteral("cApply(0)"), "&Apply", "Applies the Filter-Rules");
    apply_[1] = commandButton(commands_, QStringLiteral("cApply(1)"), "&Reset",
                              "Reset to originally List - a kind of Undo");
    cfg_[0] = commandButton(commands_, QStringLiteral("cCfg(0)"), "&Save",
                            "Save Filter-Rules as your Default");
    cfg_[1] = commandButton(commands_, QStringLiteral("cCfg(1)"), "R&ead",
                            "Read your Default Filter-Rules");
    grid->addWidget(gcmd_[0], 0, 0);
    grid->addWidget(gcmd_[1], 0, 1);
    grid->addWidget(apply_[0], 1, 0);
    grid->addWidget(apply_[1], 1, 1);
    grid->addWidget(cfg_[0], 1, 2);
    grid->addWidget(cfg_[1], 1, 3);
    why_ = commandButton(commands_, QStringLiteral("cWhy"), "Why?",
                         "The rows the last Apply removed or changed, and by which filter");
    // Stays off until stateApplied() finds an explanation in the pad.
    why_->setEnabled(false);
    grid->addWidget(zcAny_, 0, 2);
    grid->addWidget(why_, 0, 3);
    commands_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    addMenu_ = new QMenu(this);
    addMenu_->setObjectName(QStringLiteral("zmAdd"));
    // The menu is normally built by load(); the call here covers a click before that and does
    // nothing otherwise.
    connect(gcmd_[0], &QToolButton::clicked, this, [this] {
        buildAddMenu();
        addMenu_->popup(QCursor::pos());
    });
    connect(gcmd_[1], &QToolButton::clicked, this, [this] { deleteSelected(); });
    connect(zcAny_, &QToolButton::clicked, this,
            [this] { owner_.mainCommand(static_cast<int>(Cmd::BuildBase)); });
    // One button both starts and stops. Which it does is decided by the pad's state at the click,
    // not by the caption: while filters apply it sends kPadStop, else kPadApply.
    connect(apply_[0], &QToolButton::clicked, this, [this] {
        TvCommands_FC(pad_.env().State() == kStateFilterApplies ? kPadStop : kPadApply);
    });
    connect(apply_[1], &QToolButton::clicked, this, [this] { TvCommands_FC(kPadReset); });
    connect(cfg_[0], &QToolButton::clicked, this, [this] { save(); });
    connect(cfg_[1], &QToolButton::clicked, this, [this] { read(); });
    connect(why_, &QToolButton::clicked, this, [this] { showWhy(); });
}

void frmRefineNew::buildAddMenu() {
    // The group action doubles as the mark that the menu is built. Without this test each click on
    // Add would append all entries again.
    if (groupAction_) return;
    groupAction_ = addMenu_->addAction(QStringLiteral("&Group"), this, [this] { addGroup(); });
    groupAction_->setObjectName(QStringLiteral("zmAddGroup"));
    groupAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    groupAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(groupAction_);  // Ctrl+G works while the menu is closed
    addMenu_->addSeparator();
    // The names come as one comma-separated text, and each part becomes an entry in the same
    // order. The part is also the type handed to addFilter().
    const QStringList names = toQString(FilterNames()).split(QLatin1Char(','));
    for (const QString& name : names) {
        QAction* a = addMenu_->addAction(name);
        a->setObjectName(QStringLiteral("zmAdd ") + name);
        // A caption without "&": the names have none, and "&&" would show one.
        const std::string type = name.toStdString();
        // The type is captured by value, because the action outlives the loop.
        connect(a, &QAction::triggered, this, [this, type] { addFilter(type); });
    }
}

FilterEditor* frmRefineNew::editor(int i) const {
    // The cast passes a null editor through, so callers must expect null.
    return qobject_cast<FilterEditor*>(list_->editor(i));
}

// ---------------------------------------------------------------- lifetime

QPoint frmRefineNew::PlaceFilterDeck(const QRect& mainWindow, const QSize& size,
                                     const QRect& screen) {
    // QRect::right() is the last column inside, hence the + 1 here and in the tests below. Say the
    // screen is 1920 wide from 0, the main window spans x 1000 to 1799 and the pad is 200 wide: it
    // starts at 1800, would end past 1920 and is moved to 1720, over the main window. A pad larger
    // than the screen starts at the screen's left or top edge.
    QPoint at(mainWindow.right() + 1, mainWindow.top());
    if (at.y() + size.height() > screen.bottom() + 1)
        at.setY(std::max(screen.top(), screen.bottom() + 1 - size.height()));
    if (at.x() + size.width() > screen.right() + 1)
        at.setX(std::max(screen.left(), screen.right() + 1 - size.width()));
    return at;
}

void frmRefineNew::load() {
    // Loading twice would read the default file over the user's edits, so a loaded pad is left as
    // it is.
    if (loaded()) return;
    // The size comes first, since place() works with it.
    fit();
    place();
    // Makes the next showWindow() size and place the window afresh.
    shownSinceLoad_ = false;
    // Done here and not just at the first click on Add, so that Ctrl+G works from the start.
    buildAddMenu();
    pad_.Load();
    stateApplied(pad_.env().State());
    layoutList();
}

// The size kept from the last time, else the default width and the main
// window's height.
void frmRefineNew::fit() {
    QWidget* main = owner_.mainWindow();
    // A kept size of zero or less counts as none. 4500 twips give 300 pixels; without a main
    // window the height falls back to 400.
    const int w = settings_.winrefinerw > 0 ? settings_.winrefinerw / kTwipsPerPixel
                                            : kDefaultWidthTwips / kTwipsPerPixel;
    const int h = settings_.winrefinerh > 0 ? settings_.winrefinerh / kTwipsPerPixel
                  : main                    ? main->height()
                                            : 400;
    resize(w, h);
}

// PlaceFilterDeck with the window's outer size, which is known only once it
// has been shown; before that the frame counts as it did last time, if at all.
void frmRefineNew::place() {
    QWidget* main = owner_.mainWindow();
    if (!main) return;
    QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    // The difference of the two geometries is the frame. With a frame of 16 by 39, a window of 200
    // by 600 counts as 216 by 639; before the first show the difference may be zero.
    const QSize outer = frameGeometry().size() - geometry().size() + size();
    move(PlaceFilterDeck(main->frameGeometry(), outer, screen->availableGeometry()));
}

// The pad is often loaded unseen (a Get takes its reset copy) long before it
// is first shown; it takes its size and its place beside the main window as
// that is then: placed before it appears, so that it appears there, and again
// once its frame is known.
void frmRefineNew::showWindow() {
    load();
    // Read after load(), which clears the mark. Read before it, a pad loaded again after unload()
    // would still count as shown and keep its old place.
    const bool first = !shownSinceLoad_;
    if (first) {
        fit();
        place();
    }
    show();
    if (first) place();
    shownSinceLoad_ = true;
    raise();
}

bool frmRefineNew::unload() {
    // With nothing loaded there is nothing to write, and the kept size stays untouched.
    if (!loaded()) {
        hide();
        return true;
    }
    const std::string error = pad_.Unload();
    // A pad still loaded after Unload() has refused. The window then stays open and its size is
    // not stored.
    if (loaded()) return false;  // filters are running
    // The user's edits are not lost without a word.
    if (!error.empty()) showMessage(error);
    // The reverse of fit(): 300 pixels are kept as 4500 twips, which divide back to 300 without
    // loss.
    settings_.winrefinerw = width() * kTwipsPerPixel;
    settings_.winrefinerh = height() * kTwipsPerPixel;
    if (whyWindow_) whyWindow_->hide();
    hide();
    return true;
}

void frmRefineNew::closeEvent(QCloseEvent* event) {
    // An ignored event keeps the window open while filters run.
    if (unload())
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------- commands

void frmRefineNew::stateApplied(int state) {
    apply_[0]->setText(toQString(PadApplyCaption(state)));
    apply_[0]->setEnabled(ControlEnabled(StateControl::PadApply, state));
    apply_[1]->setEnabled(ControlEnabled(StateControl::PadReset, state));
    // After an Apply that removed or changed rows; an open "Why?" follows the
    // pad to its next Apply or Reset.
    const bool why = state != kStateFilterApplies && !pad_.explanation().empty();
    why_->setEnabled(why);
    // During a run an open "Why?" window keeps its rows. Once the run is over it is filled again,
    // or hidden when there is nothing to explain.
    if (whyWindow_ && whyWindow_->isVisible() && state != kStateFilterApplies) {
        if (why)
            whyWindow_->refresh();
        else
            whyWindow_->hide();
    }
}

void frmRefineNew::showWhy() {
    // The method is public, so the button's state is checked here as well as by the click.
    if (!why_->isEnabled()) return;
    // Created at the first use and then kept; as a child it is deleted with this window.
    if (!whyWindow_) whyWindow_ = new frmWhy(pad_, this);
    whyWindow_->showBeside();
}

void frmRefineNew::TvCommands_FC(int n) {
    // A command may come while the pad is not loaded. It is then loaded without being shown.
    if (!loaded()) load();
    pad_.TvCommands_FC(n);
    // After a Reset the focus goes to its button, but not when the pad works unseen.
    if (n == kPadReset && apply_[1]->isVisible()) apply_[1]->setFocus(Qt::OtherFocusReason);
}

void frmRefineNew::addGroup() {
    // Scrolls only when the pad reports that it added something; the new entry is expected to be
    // the selected one.
    if (pad_.AddGroup()) scrollToSelected();
}

void frmRefineNew::addFilter(const std::string& type) {
    if (pad_.AddFilter(type)) scrollToSelected();
}

void frmRefineNew::deleteSelected() {
    pad_.DeleteSelected();
}

void frmRefineNew::save() {
    const std::string error = pad_.Save();
    if (!error.empty()) showMessage(error);
}

void frmRefineNew::read() {
    // Off while Read() runs, so that a click handled during it cannot start another.
    cfg_[1]->setEnabled(false);
    pad_.Read();
    cfg_[1]->setEnabled(true);
}

void frmRefineNew::showMessage(const std::string& text) {
    pad_.host().message({text, FilterPad::kCaption, MsgButtons::Ok, MsgIcon::Critical, 0});
}

// ---------------------------------------------------------------- the list's frame

// The scroll bar at the container's right edge over its full height; the
// list takes the rest of the width and is re-measured when that changes.
void frmRefineNew::layoutList() {
    // The bar's width comes from the style. In a container 300 wide with a bar of 16 the list gets
    // 284; in one narrower than the bar it gets 0.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    const int w = std::max(0, container_->width() - bar);
    scroll_->setGeometry(container_->width() - bar, 0, bar, container_->height());
    // Measuring and drawing all entries is needed only for a new width. A change of height alone
    // just alters the scroll range.
    if (list_->width() != w) {
        list_->setGeometry(0, -scroll_->value(), w, list_->height());
        pad_.list().Size();
        pad_.list().Draw();
    }
    updateScrollRange();
}

void frmRefineNew::updateScrollRange() {
    // The bar is as high as the container, so its height is the visible part. layoutList() must
    // therefore set the bar's geometry before it calls this.
    const int view = scroll_->height();
    const int max = std::max(0, list_->height() - view);
    // A list of 900 in a view of 300 gives a maximum of 600. If the list shrinks to 500 the
    // maximum drops to 200, and the bar lowers a larger value to that, so no empty space is left
    // below the list.
    scroll_->setMaximum(max);
    scroll_->setPageStep(std::max(1, view));
    scroll_->setEnabled(max > 0);
    list_->move(0, -scroll_->value());
}

// Brings the selected entry, with its open editor, into view.
void frmRefineNew::scrollToSelected() {
    const int i = pad_.list().EntryIndex();
    // Index 0 means that nothing is selected.
    if (i == 0) return;
    const int top = pad_.list().top(i);
    // An entry taller than the view counts as just the view's height, so that its top is shown.
    // With a view of 300 at value 0, an entry at 500 that is 100 high scrolls to 300 and ends at
    // the lower edge; one that is 700 high scrolls to 500.
    const int h = std::min(pad_.list().entryHeight(i), scroll_->height());
    if (top < scroll_->value())
        scroll_->setValue(top);
    else if (top + h > scroll_->value() + scroll_->height())
        scroll_->setValue(top + h - scroll_->height());
}

void frmRefineNew::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutList();
}

// Serves two installations: the one on the container and the one on the application. Returning
// true stops the event there; everything else goes on to its receiver.
bool frmRefineNew::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_) {
        if (event->type() == QEvent::Resize) {
            layoutList();
        } else if (event->type() == QEvent::Wheel) {
            // Turning the wheel over the list works the bar, whose valueChanged moves the list.
            // The event ends here, so it is not handled twice.
            QApplication::sendEvent(scroll_, event);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    // Key events also reach objects that are not widgets, such as the native window, and widgets
    // of other windows, "Why?" among them. Both are passed on untouched.
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return QWidget::eventFilter(watched, event);
    // A key a control leaves goes on to its parents as the same event; the
    // window has seen it at the first one.
    if (event == keyEvent_ && keyTarget_ && w != keyTarget_ && w->isAncestorOf(keyTarget_))
        return QWidget::eventFilter(watched, event);
    // Noted before the key is handled, so that its way up through the parents is recognised. A
    // press at the same control counts as new even if its event has the address of the last one.
    keyEvent_ = event;
    keyTarget_ = w;
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift, Ctrl or Alt with F8 makes it an ordinary key for mainKey(). Other modifiers, such as
    // the keypad's, do not matter.
    if (key->key() == Qt::Key_F8 &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        owner_.ToggleFilterDeck();
        return true;
    }
    // The main window has the first choice; a key it does not take reaches the focused control as
    // usual.
    if (owner_.mainKey(key)) return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace tv
