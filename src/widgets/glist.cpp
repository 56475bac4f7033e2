// The grouped list's drawing, its hosted editors and its mouse.
#include "widgets/glist.h"
#include "widgets/qtstrings.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace tv {

namespace {

constexpr int kRow = GlistModel::kRowHeight;
constexpr double kReadable = 4.5;

double luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableBand(QColor band, const QColor& ink) {
    const bool lightInk = luminance(ink) > luminance(band);
    for (int i = 0; i < 40 && ContrastRatio(band, ink) < kReadable; ++i)
        band = lightInk ? band.darker(105) : band.lighter(105);
    return band;
}

// The focus line and the drop marker, laid over the rows and the editors and
// drawn in difference mode, so they invert whatever lies beneath them.
class Glist::Marks : public QWidget {
  public:
    explicit Marks(Glist* list) : QWidget(list), list_(list) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        list_->paintMarks(p);
    }

  private:
    Glist* list_;
};

Glist::Glist(GlistModel& model, EditorFactory factory, QWidget* parent)
    : QWidget(parent), model_(model), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("Glist"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    marks_ = new Marks(this);
    rename_ = new QLineEdit(this);
    rename_->setObjectName(QStringLiteral("txtRename"));
    rename_->setMaxLength(100);
    rename_->hide();
    rename_->installEventFilter(this);
    connect(rename_, &QLineEdit::textChanged, this, [this] { widenRename(); });
    connect(rename_, &QLineEdit::returnPressed, this, [this] { commitRename(); });

    // The pointing hand over a toggle zone goes back to the arrow after a second.
    hover_.setSingleShot(true);
    hover_.setInterval(1000);
    connect(&hover_, &QTimer::timeout, this, [this] {
        if (!dragging_) unsetCursor();
    });

    model_.controlHeight = [this](const GlistControl& control) {
        QWidget* e = editorFor(const_cast<GlistControl&>(control));
        return e ? e->height() : 0;
    };
    model_.setObserver(this);
    model_.Size();
    resize(width(), model_.height());
    layoutEditors();
}

Glist::~Glist() {
    model_.setObserver(nullptr);
    model_.controlHeight = nullptr;
    for (auto& [control, editor] : editors_) delete editor.data();
}

QWidget* Glist::editorFor(GlistControl& control) {
    auto it = editors_.find(&control);
    if (it != editors_.end() && it->second) return it->second.data();
    QWidget* e = factory_ ? factory_(control, this) : nullptr;
    editors_[&control] = e;
    if (e) {
        e->hide();
        marks_->raise();
        rename_->raise();
    }
    return e;
}

QWidget* Glist::editor(int i) const {
    const GlistControl* c = model_.EntryControl(i);
    if (!c) return nullptr;
    auto it = editors_.find(c);
    return it == editors_.end() ? nullptr : it->second.data();
}

QRect Glist::rowRect(int i) const {
    if (!model_.isShown(i)) return {};
    return QRect(0, model_.top(i), width(), kRow);
}

// --- the model's news

void Glist::entryRemoving(int index, GlistControl* control) {
    if (renaming_ == index) {
        renaming_ = 0;
        rename_->hide();
    } else if (renaming_ > index) {
        --renaming_;
    }
    if (dragging_ || armed_) endDrag();
    dropEditor(control);
}

void Glist::controlLeaving(int, GlistControl* control) {
    dropEditor(control);
}

// The control goes right after this; its editor must not outlive it.
void Glist::dropEditor(GlistControl* control) {
    auto it = editors_.find(control);
    if (it == editors_.end()) return;
    delete it->second.data();
    editors_.erase(it);
}

void Glist::entryOpen(int index) {
    emit entryOpened(index);
}

void Glist::heightChanged(int height) {
    resize(width(), height);
    emit listHeightChanged(height);
}

void Glist::redraw() {
    layoutEditors();
    update();
}

void Glist::enabledChanged(bool enabled) {
    if (!enabled) {
        commitRename();
        endDrag();
    }
    setEnabled(enabled);
}

// Shows the editors of the shown, expanded entries below their rows and
// hides the rest, in one walk over the entries.
void Glist::layoutEditors() {
    const int count = model_.EntryCount();
    int y = 0;
    for (int j = 1; j <= count;) {
        if (GlistControl* c = model_.EntryControl(j)) {
            if (QWidget* e = editorFor(*c)) {
                if (model_.collapsed(j)) {
                    e->hide();
                } else {
                    const int x = 15 * model_.level(j);
                    e->setGeometry(x, y + kRow, std::max(0, width() - x), e->height());
                    e->show();
                }
            }
        }
        y += model_.entryHeight(j);
        if (!model_.collapsed(j)) {
            ++j;
            continue;
        }
        const int end = j + model_.EntrySubentriesCount(j);
        for (++j; j <= end; ++j)
            if (QWidget* e = editor(j)) e->hide();
    }
}

// --- drawing

void Glist::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int count = model_.EntryCount();
    int y = 0;
    for (int j = 1; j <= count;) {
        paintRow(p, j, y);
        y += model_.entryHeight(j);
        j += model_.collapsed(j) ? model_.EntrySubentriesCount(j) + 1 : 1;
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void Glist::paintRow(QPainter& p, int i, int y) {
    const QPalette& pal = palette();
    QStyle* st = style();
    const int level = model_.level(i);
    const bool page = model_.AlwaysSelect;
    const bool selected = i == model_.EntryIndex();
    GlistControl* control = model_.EntryControl(i);
    const int w = width();

    if (model_.HasCheckBoxes) {
        QStyleOptionButton o;
        o.initFrom(this);
        const int iw = st->pixelMetric(QStyle::PM_IndicatorWidth, &o, this);
        const int ih = st->pixelMetric(QStyle::PM_IndicatorHeight, &o, this);
        o.rect = QRect((18 - iw) / 2, y + (kRow - ih) / 2, iw, ih);
        const int checked = model_.checked(i);
        o.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_MouseOver);
        o.state |= checked ? QStyle::State_On : QStyle::State_Off;
        if (checked == 2) {
            // On, under a group that is off: the greyed box.
            o.state &= ~QStyle::State_Enabled;
            o.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        st->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, this);
    }

    const int ex = 15 * level + (model_.HasCheckBoxes ? 15 : 0);
    if (control || model_.EntrySubentriesCount(i) > 0) {
        QStyleOption o;
        o.initFrom(this);
        o.rect = QRect(ex, y, 18, kRow);
        o.state |= QStyle::State_Children;
        if (!model_.collapsed(i)) o.state |= QStyle::State_Open;
        st->drawPrimitive(QStyle::PE_IndicatorBranch, &o, &p, this);
    }

    const int band = ex + 18;
    // The pages' captions are dark on their grey band, the selected caption
    // light on the highlight; each band made readable with its ink.
    const QColor ink = pal.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    const QColor bandColour = ReadableBand(selected ? pal.color(QPalette::Highlight)
                                           : page   ? pal.color(QPalette::Mid)
                                                    : pal.color(QPalette::Button),
                                           ink);
    p.fillRect(QRect(band, y, std::max(0, w - band), kRow - 1), bandColour);

    const QStyle::StandardPixmap image = page      ? QStyle::SP_FileDialogContentsView
                                         : control ? QStyle::SP_FileDialogDetailedView
                                                   : QStyle::SP_DirIcon;
    st->standardIcon(image, nullptr, this).paint(&p, QRect(ex + 21, y + 2, 16, 16));

    QFont f = font();
    f.setBold(selected || page);
    p.setFont(f);
    p.setPen(ink);
    const int cx = model_.captionLeft(i);
    const QRect text(cx, y, std::max(0, w - cx - 2), kRow);
    p.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(f).elidedText(toQString(model_.caption(i)), Qt::ElideRight, text.width()));

    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(band, y + kRow - 1, w - 1, y + kRow - 1);
    if (model_.controlVisible(i)) {
        const int x = 15 * level;
        const int bottom = y + model_.entryHeight(i) - 1;
        if (level > 0) p.drawLine(x, y + kRow, x, bottom);
        p.drawLine(x, bottom, w - 1, bottom);
    }
}

void Glist::paintMarks(QPainter& p) const {
    if (!dragging_) return;
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    const QColor ink(Qt::white);
    const int w = width();
    if (focusY_ >= 0 && focusY_ < height()) p.fillRect(0, focusY_, w, 1, ink);
    if (target_ == 0 || zone_ == DropZone::None) return;
    const int top = model_.top(target_);
    const int x0 = 15 * model_.level(target_) + (model_.HasCheckBoxes ? 15 : 0);
    const int x1 = w - 2;
    switch (zone_) {
        case DropZone::Before:  // a bracket across the row's top, its ends pointing down
            p.fillRect(x0, top, x1 - x0 + 2, 2, ink);
            p.fillRect(x0, top + 2, 2, 4, ink);
            p.fillRect(x1, top + 2, 2, 4, ink);
            break;
        case DropZone::After: {  // under the entry and its open editor, ends pointing up
            const int bottom = top + model_.entryHeight(target_);
            p.fillRect(x0, bottom - 2, x1 - x0 + 2, 2, ink);
            p.fillRect(x0, bottom - 6, 2, 4, ink);
            p.fillRect(x1, bottom - 6, 2, 4, ink);
            break;
        }
        case DropZone::Into:  // "[" and "]" on both sides of the row
            for (int x : {x0, x1}) p.fillRect(x, top + 2, 2, kRow - 4, ink);
            p.fillRect(x0 + 2, top + 2, 4, 2, ink);
            p.fillRect(x0 + 2, top + kRow - 4, 4, 2, ink);
            p.fillRect(x1 - 4, top + 2, 4, 2, ink);
            p.fillRect(x1 - 4, top + kRow - 4, 4, 2, ink);
            break;
        case DropZone::None:
            break;
    }
}

void Glist::resizeEvent(QResizeEvent*) {
    marks_->setGeometry(rect());
    layoutEditors();
}

// --- the mouse

void Glist::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press(event);
}

void Glist::press(QMouseEvent* event) {
    commitRename();
    const QPoint at = event->position().toPoint();
    int offset = 0;
    const int i = model_.entryAt(at.y(), &offset);
    // Below the last row, or on the margin beside an open editor.
    if (i == 0 || offset >= kRow) return;
    armed_ = model_.Press(i, at.x(), (event->modifiers() & Qt::AltModifier) != 0);
    if (!armed_) return;
    source_ = i;
    pressAt_ = at;
}

void Glist::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    int offset = 0;
    if (armed_) {
        if (!dragging_) {
            if (at == pressAt_) return;
            dragging_ = true;
            hover_.stop();
            setCursor(Qt::DragMoveCursor);
        }
        focusY_ = at.y();
        target_ = model_.entryAt(at.y(), &offset);
        zone_ = target_ ? model_.dropZone(source_, target_, offset) : DropZone::None;
        if (zone_ == DropZone::None) target_ = 0;
        marks_->update();
        return;
    }
    const int i = model_.entryAt(at.y(), &offset);
    const bool hand =
        i != 0 && offset < kRow && at.x() < model_.toggleZoneEnd(i) &&
        (model_.HasCheckBoxes || model_.EntryControl(i) || model_.EntrySubentriesCount(i) > 0);
    if (hand) {
        setCursor(Qt::PointingHandCursor);
        hover_.start();
    } else {
        hover_.stop();
        unsetCursor();
    }
}

void Glist::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool dropped = dragging_;
    const int source = source_, target = target_;
    const DropZone zone = zone_;
    endDrag();
    if (dropped && target != 0 && zone != DropZone::None) model_.MoveBlock(source, target, zone);
}

void Glist::endDrag() {
    const bool wasDragging = dragging_;
    armed_ = false;
    dragging_ = false;
    source_ = target_ = 0;
    zone_ = DropZone::None;
    focusY_ = -1;
    if (wasDragging) {
        unsetCursor();
        marks_->update();
    }
}

void Glist::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    int offset = 0;
    const int i = model_.entryAt(at.y(), &offset);
    if (i == 0 || offset >= kRow) return;
    if (model_.canRenameAt(i, at.x())) {
        endDrag();
        openRename(i);
    } else {
        press(event);  // a second click on the expander or the check box
    }
}

// --- renaming

void Glist::openRename(int i) {
    if (!model_.isShown(i) || model_.AlwaysSelect) return;
    commitRename();
    renaming_ = i;
    renameFrom_ = toQString(model_.caption(i));
    rename_->setText(renameFrom_);
    rename_->selectAll();
    widenRename();
    rename_->show();
    rename_->raise();
    rename_->setFocus(Qt::MouseFocusReason);
}

// As wide as its text plus 6 pixels, at least 30, at most to the right edge less 2.
void Glist::widenRename() {
    if (!renaming_) return;
    const int x = model_.captionLeft(renaming_) - 3;
    QStyleOptionFrame o;
    o.initFrom(rename_);
    const int frame = 2 * rename_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, rename_);
    int w = rename_->fontMetrics().horizontalAdvance(rename_->text()) + 6 + frame + 4;
    w = std::min(std::max(w, 30), std::max(30, width() - 2 - x));
    rename_->setGeometry(x, model_.top(renaming_) + 1, w, kRow - 2);
}

void Glist::commitRename() {
    if (!renaming_) return;
    const int i = renaming_;
    renaming_ = 0;
    const QString text = rename_->text();
    rename_->hide();
    // An untouched caption keeps its own bytes.
    if (text != renameFrom_) model_.Rename(i, toBytes(text));
}

bool Glist::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rename_) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            rename_->clear();
            commitRename();
            return true;
        }
        if (event->type() == QEvent::FocusOut) commitRename();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tv
