// The Downloads panel's table, refreshed on a timer while it is shown.
#include "download/ui/frmtransfers.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <filesystem>

#include "widgets/qtstrings.h"

namespace tv {

namespace {
constexpr int kRefreshMs = 250;
}

QStringList TransferTexts(const TransferRow& t) {
    const ProgressWords w = ProgressTexts(t.progress);
    const std::string name = std::filesystem::path(t.path).filename().string();
    return {QString::number(t.row), toQString(name.empty() ? t.address : name), toQString(w.bytes),
            toQString(w.speed), toQString(w.left)};
}

frmTransfers::frmTransfers(Source source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)) {
    setObjectName(QStringLiteral("zDownloads"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(new QLabel(QStringLiteral("Downloads"), this));
    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("lstDownloads"));
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setHeaderLabels({QStringLiteral("Row"), QStringLiteral("File"), QStringLiteral("Bytes"),
                             QStringLiteral("Speed"), QStringLiteral("Left")});
    table_->header()->setStretchLastSection(false);
    table_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c : {0, 2, 3, 4})
        table_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Room for the header and four files without a scroll bar.
    table_->setMinimumHeight(table_->fontMetrics().height() * 7 + 10);
    v->addWidget(table_);
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &frmTransfers::refresh);
    hide();
}

void frmTransfers::follow(bool on) {
    if (on) {
        refresh();
        show();
        timer_.start();
    } else {
        timer_.stop();
        table_->clear();
        hide();
    }
}

void frmTransfers::refresh() {
    const std::vector<TransferRow>& rows = source_();
    // Items are kept and their texts set, so the table does not flicker.
    while (table_->topLevelItemCount() > static_cast<int>(rows.size()))
        delete table_->takeTopLevelItem(table_->topLevelItemCount() - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* item = table_->topLevelItem(static_cast<int>(i));
        if (!item) item = new QTreeWidgetItem(table_);
        const QStringList texts = TransferTexts(rows[i]);
        for (int c = 0; c < texts.size(); ++c)
            if (item->text(c) != texts[c]) item->setText(c, texts[c]);
        for (int c : {0, 2, 3, 4}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

}  // namespace tv
