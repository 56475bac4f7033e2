// The Downloads panel: while a run with several downloads at once goes on,
// each running file with its row, name, bytes, speed and time left, read from
// the run a few times a second.
#pragma once

#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <vector>

#include "download/downloadrun.h"

namespace tv {

// The panel's texts of one running file: row, file, bytes, speed, time left.
QStringList TransferTexts(const TransferRow& t);

class frmTransfers : public QWidget {
    Q_OBJECT
  public:
    using Source = std::function<const std::vector<TransferRow>&()>;
    frmTransfers(Source source, QWidget* parent = nullptr);

    QTreeWidget* table() const { return table_; }
    // Shows the panel and follows the run, or hides it.
    void follow(bool on);
    // Reads the run once more.
    void refresh();

  private:
    Source source_;
    QTreeWidget* table_;
    QTimer timer_;
};

}  // namespace tv
