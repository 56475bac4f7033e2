// The "Why?" window: its table over the pad's explanation.
#include "filter/ui/frmwhy.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "filter/filterpad.h"
#include "widgets/qtstrings.h"

namespace tv {

void WhyModel::setRows(std::vector<ExplainedRow> rows) {
    // The reset tells the view to drop its old indexes and read everything again. The rows must
    // change between the two calls, or the view could ask for rows that are gone.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int WhyModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WhyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant WhyModel::data(const QModelIndex& index, int role) const {
    // Guards the access to the vector below: an invalid index or a row past the end gives an empty
    // value.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
    const ExplainedRow& r = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() == kRow)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip gives the same text as the cell, so a text cut in the middle by the column's
    // width can be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case kRow:
            return QString::number(r.row);
        case kFilter:
            return toQString(r.caption);
        case kWhat:
            return r.removed ? QStringLiteral("removed") : QStringLiteral("changed");
        case kBefore:
            return toQString(r.before);
        case kAfter:
            return toQString(r.after);
        default:
            return {};
    }
}

QVariant WhyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // In the order of the Column enum, which is also the order of the cases in data(). A new
    // column needs an entry in both.
    static const char* const kHeaders[kColumns] = {"Row", "Filter", "", "Before", "After"};
    return section >= 0 && section < kColumns ? QString::fromUtf8(kHeaders[section]) : QVariant();
}

frmWhy::frmWhy(const FilterPad& pad, QWidget* padWindow)
    : QWidget(padWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      pad_(pad),
      padWindow_(padWindow) {
    setObjectName(QStringLiteral("frmWhy"));
    setWindowTitle(QStringLiteral("Why?"));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("zWhySummary"));
    summary_->setContentsMargins(4, 4, 4, 2);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("zWhyList"));
    // The view does not take ownership; the model is a member of this window.
    table_->setModel(&model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->verticalHeader()->hide();
    // A million rows of one height: no row is measured.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* h = table_->horizontalHeader();
    // The last column, After, takes what the fixed widths leave: 44 + 90 + 62 + 170 = 366 of the
    // 520 pixels set below, so about 150 before the frame and a scroll bar.
    h->setStretchLastSection(true);
    h->resizeSection(WhyModel::kRow, 44);
    h->resizeSection(WhyModel::kFilter, 90);
    h->resizeSection(WhyModel::kWhat, 62);
    h->resizeSection(WhyModel::kBefore, 170);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(summary_);
    v->addWidget(table_, 1);
    resize(520, 320);
}

void frmWhy::refresh() {
    const ApplyExplanation& e = pad_.explanation();
    // Worked out afresh at each call and handed to the model, so the table shows the pad as it
    // stood then and does not follow later changes by itself.
    std::vector<ExplainedRow> rows = pad_.explainedRows();
    // An explanation without rows means that it no longer fits the list. The summary says so
    // instead of giving counts, and the table becomes empty.
    if (!e.empty() && rows.empty())
        summary_->setText(QStringLiteral("The list has changed since the last Apply."));
    else
        summary_->setText(QStringLiteral("%1 row(s) removed and %2 changed by the last Apply.")
                              .arg(e.empty() ? 0 : e.removedCount())
                              .arg(e.empty() ? 0 : e.changedCount()));
    // Comes last, because moving the rows away empties the vector tested above.
    model_.setRows(std::move(rows));
}

QPoint frmWhy::PlaceBeside(const QRect& pad, const QSize& size, const QRect& screen) {
    // Right of the pad first, then left of it, then wherever the screen allows. On a screen 1920
    // wide with a pad from 1500 to 1799, a window of 520 would reach 2320, so it goes to 1500 -
    // 520 = 980. With too little room on the left as well, the clamp moves it onto the screen,
    // over the pad.
    QPoint at(pad.right() + 1, pad.top());
    if (at.x() + size.width() > screen.right() + 1) at.setX(pad.left() - size.width());
    // The inner max keeps the upper bound from falling below the lower one when the window is
    // wider than the screen; std::clamp is undefined for such bounds. The vertical clamp does the
    // same for the height.
    at.setX(std::clamp(at.x(), screen.left(),
                       std::max(screen.left(), screen.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), screen.top(),
                       std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return at;
}

void frmWhy::showBeside() {
    // Filled at each showing, also when the window is already open.
    refresh();
    if (padWindow_) {
        // Takes the pad's height before the outer size is worked out from it. The width stays as
        // the user left it.
        if (padWindow_->height() > 0) resize(width(), padWindow_->height());
        QScreen* screen =
            padWindow_->screen() ? padWindow_->screen() : QGuiApplication::primaryScreen();
        // Adds the frame to the size, as far as it is known; before the first showing it may count
        // as nothing.
        const QSize outer = frameGeometry().size() - geometry().size() + size();
        move(PlaceBeside(padWindow_->frameGeometry(), outer, screen->availableGeometry()));
    }
    show();
    raise();
}

}  // namespace tv
