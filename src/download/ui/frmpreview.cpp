// The download preview's table and its window.
#include "download/ui/frmpreview.h"

#include <QBrush>
#include <QColor>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/qtstrings.h"

namespace tv {

// Shows a list of preview rows as a read-only table with a summary line beneath it.
// ShowDownloadPreview finds or makes the window and passes the rows to frmPreview::setRows, which
// counts them for the summary and then moves them into the model. From there the view pulls text,
// alignment and colour cell by cell through data(). New rows replace the old ones inside a model
// reset, so the view drops its old indexes instead of reading rows that are gone.
void PreviewTableModel::setRows(std::vector<PreviewRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int PreviewTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and a cell has no children. Answering with the
    // row count there would describe a tree.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PreviewTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PreviewTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const PreviewRow& r = rows_[static_cast<std::size_t>(index.row())];
    // The tool tip repeats the cell's text because long ones are elided in the view; the row
    // number needs none and falls through to the empty result.
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() != Row)) {
        switch (index.column()) {
            case Row:
                return index.row() + 1;
            case Address:
                return toQString(r.address);
            case Path:
                return toQString(r.path);
            case Verdict:
                return toQString(PreviewVerdictText(r));
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == Row)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // What needs a look before the run stands out.
    if (role == Qt::ForegroundRole && index.column() == Verdict) {
        if (r.verdict == PreviewVerdict::Refused) return QBrush(QColor(0xb0, 0x00, 0x00));
        if (r.verdict == PreviewVerdict::SamePath) return QBrush(QColor(0xa0, 0x60, 0x00));
    }
    return {};
}

QVariant PreviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case Row:
            return QStringLiteral("Row");
        case Address:
            return QStringLiteral("Address");
        case Path:
            return QStringLiteral("Local path");
        case Verdict:
            return QStringLiteral("Verdict");
        default:
            return {};
    }
}

frmPreview::frmPreview(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(toQString(kPreviewWindowCaption));
    resize(900, 420);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("lblNotice"));
    notice_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    notice_->hide();
    v->addWidget(notice_);

    model_ = new PreviewTableModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("tblPreview"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    // A cut text reads from its start, as everywhere else, with "..." last.
    table_->setTextElideMode(Qt::ElideRight);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // One height for every row, so a long list scrolls without measuring it.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* h = table_->horizontalHeader();
    h->setStretchLastSection(false);
    h->resizeSection(PreviewTableModel::Row, 48);
    table_->viewport()->installEventFilter(this);
    // A path or row number column the user drags gives or takes its room
    // from the address and the verdict.
    connect(h, &QHeaderView::sectionResized, this, [this](int section) {
        if (section == PreviewTableModel::Row || section == PreviewTableModel::Path) fitColumns();
    });
    v->addWidget(table_, 1);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblSummary"));
    v->addWidget(summary_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    v->addWidget(buttons);
}

void frmPreview::setRows(std::vector<PreviewRow> rows, const std::string& notice) {
    notice_->setText(toQString(notice));
    notice_->setVisible(!notice.empty());
    summary_->setText(toQString(PreviewSummaryText(CountPreview(rows))));
    model_->setRows(std::move(rows));
    measureColumns();
}

// What the first rows need (the view measures no more than a thousand):
// the path as much of it as 40 % of the window holds.
void frmPreview::measureColumns() {
    const QAbstractItemView& view = *table_;
    addressNeed_ = view.sizeHintForColumn(PreviewTableModel::Address);
    verdictNeed_ = view.sizeHintForColumn(PreviewTableModel::Verdict);
    const int path = view.sizeHintForColumn(PreviewTableModel::Path);
    const int most = width() * 2 / 5;
    table_->horizontalHeader()->resizeSection(PreviewTableModel::Path,
                                              std::clamp(path, 120, std::max(120, most)));
    fitColumns();
}

// The address and the verdict share what the row number and the path leave:
// each gets what it needs and half of the rest, or, short of room, gives up
// half of what is missing, so that extra width goes to both alike.
void frmPreview::fitColumns() {
    QHeaderView* h = table_->horizontalHeader();
    const int rest = table_->viewport()->width() - h->sectionSize(PreviewTableModel::Row) -
                     h->sectionSize(PreviewTableModel::Path);
    const int extra = rest - addressNeed_ - verdictNeed_;
    const int address = std::max(60, addressNeed_ + extra / 2);
    h->resizeSection(PreviewTableModel::Address, address);
    h->resizeSection(PreviewTableModel::Verdict, std::max(60, rest - address));
}

bool frmPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize) fitColumns();
    return QDialog::eventFilter(watched, event);
}

frmPreview* ShowDownloadPreview(QWidget* owner, std::vector<PreviewRow> rows,
                                const std::string& notice) {
    auto* window = owner->findChild<frmPreview*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) window = new frmPreview(owner);
    window->setRows(std::move(rows), notice);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace tv
