// frmWhy: the filter pad's "Why?" window, beside the pad: the rows the last
// Apply removed or changed (FilterPad::explainedRows), one a line with its
// row number, the caption of the filter that did it, and for a change the
// texts before and after. The rows are worked out when the window is filled,
// not before; the table reads them through a model, so a million of them
// show at once.
#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <vector>

#include "filter/explanation.h"

namespace tv {

class FilterPad;

class WhyModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kRow, kFilter, kWhat, kBefore, kAfter, kColumns };
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<ExplainedRow> rows);
    const std::vector<ExplainedRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<ExplainedRow> rows_;
};

class frmWhy : public QWidget {
    Q_OBJECT
  public:
    // A tool window of `pad` (the pad's window).
    frmWhy(const FilterPad& pad, QWidget* padWindow);

    // Fills the table from the pad's last Apply, shows the window beside the
    // pad window and raises it.
    void showBeside();
    // Fills the table again, as the pad stands now.
    void refresh();

    // Left edge at the pad's right edge, top at its top; where that leaves
    // the screen, at the pad's left instead, and kept on the screen.
    static QPoint PlaceBeside(const QRect& pad, const QSize& size, const QRect& screen);

    QLabel* summary() const { return summary_; }
    QTableView* table() const { return table_; }
    const WhyModel& model() const { return model_; }

  private:
    const FilterPad& pad_;
    QWidget* padWindow_;
    QLabel* summary_ = nullptr;
    QTableView* table_ = nullptr;
    WhyModel model_;
};

}  // namespace tv
