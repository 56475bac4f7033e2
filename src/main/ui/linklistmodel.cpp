// The list model adapter.
#include "main/ui/linklistmodel.h"

#include "widgets/qtstrings.h"

namespace tv {

// Adapts the core list to Qt's model protocol by observing it and turning its notifications into
// row signals. count_ holds the rows the views have been told of and moves only between a begin
// and end call, so it can differ from the list's size until a notification arrives. Ranges that
// don't fit count_ become a full reset. The list must outlive the model, whose destructor still
// calls it.
LinkListModel::LinkListModel(LinkList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list), count_(static_cast<int>(list.size())) {
    list_.setObserver(this);
}

LinkListModel::~LinkListModel() {
    list_.setObserver(nullptr);
}

int LinkListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

QVariant LinkListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_) return {};
    auto r = static_cast<std::size_t>(index.row());
    // The list may already be shorter than count_ before the views hear of a removal.
    if (r >= list_.size()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const std::string& s = list_.row(r);
            return toQString(s);
        }
        default:
            return {};
    }
}

void LinkListModel::rowsAppended(std::size_t first, std::size_t count) {
    if (count == 0) return;
    // With count_ 10, first 10 and count 5 insert rows 10 to 14; first 12 would leave a gap, so
    // everything is reread.
    if (static_cast<int>(first) != count_) {
        listReset();
        return;
    }
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
    count_ = static_cast<int>(list_.size());
    endInsertRows();
}

void LinkListModel::rowsRemoved(std::size_t first, std::size_t count) {
    if (count == 0) return;
    if (first + count > static_cast<std::size_t>(count_)) {
        listReset();
        return;
    }
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
    count_ = static_cast<int>(list_.size());
    endRemoveRows();
}

void LinkListModel::rowsChanged(std::size_t first, std::size_t count) {
    if (count == 0 || first >= static_cast<std::size_t>(count_)) return;
    // Clamped to the known rows: first 8 and count 5 with count_ 10 give rows 8 to 9.
    std::size_t last = std::min(first + count, static_cast<std::size_t>(count_)) - 1;
    emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
}

void LinkListModel::listReset() {
    beginResetModel();
    count_ = static_cast<int>(list_.size());
    endResetModel();
    // A reset makes views drop their current row, so the list's selection is announced again,
    // after the new rows are in place.
    emit selectedRowChanged(list_.selected());
}

void LinkListModel::selectionChanged(int row) {
    emit selectedRowChanged(row);
}

}  // namespace tv
