// frmPreview: "Download Preview", the table of what a download run would do
// with each row (number, full address, local path, verdict) and the summary
// line under it. The rows are the core's PreviewDownload; the window only
// shows them, through a table model that converts a row when it is drawn.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QLabel>
#include <QTableView>
#include <string>
#include <vector>

#include "download/preview.h"

namespace tv {

inline constexpr const char* kPreviewWindowCaption = "Download Preview";

class PreviewTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Row, Address, Path, Verdict, ColumnCount };

    explicit PreviewTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setRows(std::vector<PreviewRow> rows);
    const std::vector<PreviewRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<PreviewRow> rows_;
};

class frmPreview : public QDialog {
    Q_OBJECT
  public:
    explicit frmPreview(QWidget* owner);

    // Shows these rows and their summary, replacing what was shown; a notice
    // that stops the run (MissingBaseText) stands above them, "" for none.
    void setRows(std::vector<PreviewRow> rows, const std::string& notice = {});

    QTableView* table() const { return table_; }
    PreviewTableModel* model() const { return model_; }
    QLabel* summary() const { return summary_; }
    QLabel* notice() const { return notice_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void measureColumns();
    void fitColumns();

    PreviewTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* notice_ = nullptr;
    // What the address and the verdict of the rows shown need.
    int addressNeed_ = 0;
    int verdictNeed_ = 0;
};

// The preview window of `owner`, made on the first call and brought to the
// front with the new rows on every later one.
frmPreview* ShowDownloadPreview(QWidget* owner, std::vector<PreviewRow> rows,
                                const std::string& notice = {});

}  // namespace tv
