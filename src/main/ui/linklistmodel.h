// LinkListModel: shows the core's LinkList to Qt views. Rows stay the core's
// bytes and are converted only in data(); the list's batched notifications
// become one insert or one reset, so a million rows show at once.
#pragma once

#include <QAbstractListModel>
#include <QSize>

#include "url/linklist.h"

namespace tv {

class LinkListModel : public QAbstractListModel, public LinkListObserver {
    Q_OBJECT
  public:
    explicit LinkListModel(LinkList& list, QObject* parent = nullptr);
    ~LinkListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    LinkList& list() { return list_; }

    void rowsAppended(std::size_t first, std::size_t count) override;
    void rowsRemoved(std::size_t first, std::size_t count) override;
    void rowsChanged(std::size_t first, std::size_t count) override;
    void listReset() override;
    void selectionChanged(int row) override;

  signals:
    void selectedRowChanged(int row);

  private:
    LinkList& list_;
    int count_ = 0;  // the rows the views know of
};

}  // namespace tv
