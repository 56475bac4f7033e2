// The download preview's table and its window.
#include "download/ui/frmpreview.h"

#include <QBrush>
#include <QColor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qtstrings.h"

namespace tv {

void PreviewTableModel::setRows(std::vector<PreviewRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int PreviewTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PreviewTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PreviewTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const PreviewRow& r = rows_[static_cast<std::size_t>(index.row())];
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
    // The room a wider window gives goes to the address and the verdict
    // alike; the row number and the path keep their widths.
    h->resizeSection(PreviewTableModel::Row, 48);
    h->resizeSection(PreviewTableModel::Path, 260);
    h->setSectionResizeMode(PreviewTableModel::Address, QHeaderView::Stretch);
    h->setSectionResizeMode(PreviewTableModel::Verdict, QHeaderView::Stretch);
    v->addWidget(table_, 1);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblSummary"));
    v->addWidget(summary_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    v->addWidget(buttons);
}

void frmPreview::setRows(std::vector<PreviewRow> rows) {
    summary_->setText(toQString(PreviewSummaryText(CountPreview(rows))));
    model_->setRows(std::move(rows));
}

frmPreview* ShowDownloadPreview(QWidget* owner, std::vector<PreviewRow> rows) {
    auto* window = owner->findChild<frmPreview*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) window = new frmPreview(owner);
    window->setRows(std::move(rows));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace tv
