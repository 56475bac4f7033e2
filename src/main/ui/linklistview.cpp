// The list view's delegate and mouse handling.
#include "main/ui/linklistview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "main/ui/linklistmodel.h"
#include "widgets/qtstrings.h"

namespace tv {

namespace {

// Rows as wide as the view's extent and one text line high, asked once since
// the rows are uniform. A row may hold line ends (an entry edited or handed
// over with one): they show as one mark each, so the row stays one line and
// the view's row height never follows the text of the row that is asked.
class ExtentDelegate : public QStyledItemDelegate {
  public:
    ExtentDelegate(LinkListView* view) : QStyledItemDelegate(view), view_(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The height of one line of text in the list's font, whatever the
        // row holds (a line-end mark may come from a taller fallback font).
        QStyleOptionViewItem line = option;
        initStyleOption(&line, index);
        line.text = QStringLiteral("Gg");
        const QWidget* w = line.widget;
        const QStyle* style = w ? w->style() : QApplication::style();
        int h = style->sizeFromContents(QStyle::CT_ItemViewItem, &line, QSize(), w).height();
        return {std::max(s.width(), view_->horizontalExtent()), h};
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        QString& t = option->text;
        if (!t.contains(QLatin1Char('\r')) && !t.contains(QLatin1Char('\n'))) return;
        const QChar mark(0x21B5);  // the return arrow
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), mark);
        t.replace(QLatin1Char('\n'), mark);
    }

  private:
    LinkListView* view_;
};

}  // namespace

DropFormats DropFormatsOf(const QMimeData& data) {
    DropFormats f;
    // The uri-list as sent: its addresses are already in their encoded form.
    if (data.hasFormat(QLatin1String(kMimeUriList))) {
        QByteArray b = data.data(QLatin1String(kMimeUriList));
        f.uriList = std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
    // Qt reads the text forms in whatever encoding the other program chose.
    if (data.hasHtml()) f.html = toBytes(data.html());
    if (data.hasText()) f.text = toBytes(data.text());
    return f;
}

LinkListView::LinkListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("ListLinks"));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A million rows take the view some 80 ms to lay out; in batches the
    // event loop runs in between, and the first rows show at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(65536);
    setItemDelegate(new ExtentDelegate(this));
    // Drops only: a row is moved by the mouse rules, not dragged out.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setToolTip(QStringLiteral(
        "List of LINKS (the BASE over this list will be added in front of them all)"));
}

void LinkListView::setLinkModel(LinkListModel* model) {
    setModel(model);
    model_ = model;
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionToList(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { selectionToList(); });
    connect(model, &LinkListModel::selectedRowChanged, this, [this] { selectionFromList(); });
}

void LinkListView::selectionToList() {
    if (syncing_ || !model_) return;
    std::vector<std::size_t> rows;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int i = r.top(); i <= r.bottom(); ++i) rows.push_back(static_cast<std::size_t>(i));
    const QModelIndex current = currentIndex();
    LinkList& list = model_->list();
    const int before = list.selected();
    syncing_ = true;
    list.setSelection(std::move(rows), current.isValid() ? current.row() : -1);
    syncing_ = false;
    if (list.selected() != before && onSelectedRowChanged) onSelectedRowChanged();
}

void LinkListView::selectionFromList() {
    if (syncing_ || !model_) return;
    const LinkList& list = model_->list();
    // The rows in runs, so that a million selected rows are one range.
    QItemSelection want;
    const std::vector<std::size_t>& rows = list.selection();
    for (std::size_t k = 0; k < rows.size();) {
        std::size_t end = k + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
        want.select(model_->index(static_cast<int>(rows[k])),
                    model_->index(static_cast<int>(rows[end - 1])));
        k = end;
    }
    syncing_ = true;
    selectionModel()->select(want, QItemSelectionModel::ClearAndSelect);
    const QModelIndex current =
        list.selected() >= 0 ? model_->index(list.selected()) : QModelIndex();
    if (current.isValid()) {
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        scrollTo(current);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    syncing_ = false;
}

void LinkListView::setHorizontalExtent(int pixels) {
    extent_ = pixels;
    scheduleDelayedItemsLayout();
}

int LinkListView::rowHeight() const {
    if (!model() || model()->rowCount() == 0)
        return sizeHintForRow(-1) > 0 ? sizeHintForRow(-1) : 0;
    return visualRect(model()->index(0, 0)).height();
}

int LinkListView::topIndex() const {
    QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void LinkListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The menu pops up on the button going down, with the row under it selected.
        // A row inside a selection of several keeps them all for the menu.
        QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid() && selectionModel()->isSelected(at))
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        else if (at.isValid())
            setCurrentIndex(at);
        if (onContextMenu) onContextMenu(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
    // Shift and Ctrl make a click a selection, never the start of a drag move.
    const bool selecting = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (event->button() == Qt::LeftButton && onDragDown && !selecting) {
        onDragDown(rowHeight(), event->position().y(), topIndex());
    }
}

void LinkListView::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && onDragMove) {
        onDragMove(rowHeight(), event->position().y(), topIndex());
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void LinkListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && onDragUp) onDragUp();
}

void LinkListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && onInfo) onInfo();
}

void LinkListView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's menu already came with the button press; this is the menu key.
    if (event->reason() == QContextMenuEvent::Mouse) return;
    // The rows are 1.5 screens wide: the menu opens at the visible left part
    // of the current row (the view's top left without one), inside the view.
    if (!onContextMenu) return;
    const QRect area = viewport()->rect();
    const QRect row = visualRect(currentIndex());
    QPoint at = row.isValid() ? QPoint(std::max(row.left(), area.left()) + 8, row.center().y())
                              : area.topLeft();
    at.setX(std::clamp(at.x(), area.left(), area.right()));
    at.setY(std::clamp(at.y(), area.top(), area.bottom()));
    onContextMenu(viewport()->mapToGlobal(at));
}

// The frame shows in the highlight colour while the list has the focus, as a
// focused text box's does: neither the style's frame nor the rows tell it.
bool LinkListView::event(QEvent* event) {
    const bool done = QListView::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Highlight));
        for (int i = 0; i < std::max(1, frameWidth()); ++i)
            p.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
    }
    return done;
}

void LinkListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    update();
}

void LinkListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    update();
}

bool LinkListView::takes(const QDropEvent& event) const {
    // A drag that starts in the list itself is a row move, which the mouse
    // handlers do.
    if (event.source() == this || event.source() == viewport()) return false;
    const QMimeData* mime = event.mimeData();
    if (!mime ||
        !(mime->hasFormat(QLatin1String(kMimeUriList)) || mime->hasHtml() || mime->hasText()))
        return false;
    return onDropAllowed && onDropAllowed();
}

void LinkListView::dragEnterEvent(QDragEnterEvent* event) {
    if (takes(*event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void LinkListView::dragMoveEvent(QDragMoveEvent* event) {
    if (takes(*event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void LinkListView::dropEvent(QDropEvent* event) {
    if (takes(*event) && onDrop && onDrop(DropFormatsOf(*event->mimeData()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

}  // namespace tv
