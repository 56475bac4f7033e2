// frmExportHtml: the "HTML Export" dialog that asks the page options of an
// export. It binds its boxes to an ExportHtmlOptions: filled from it when
// shown, stored back into it after either button (and the close box, which
// counts as Cancel), so the ticks and the description carry over to the next
// export of the run. Both buttons only hide it.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "listio/htmlexport.h"

namespace tv {

class frmExportHtml : public QDialog {
    Q_OBJECT
  public:
    explicit frmExportHtml(QWidget* owner = nullptr);

    // Shows the options modally; "ok" after "&Ok", "cancel" otherwise.
    QString Show(ExportHtmlOptions& options);

    // The boxes from the options and back.
    void fill(const ExportHtmlOptions& options);
    void store(ExportHtmlOptions& options) const;

    QLabel* zlbl(int i) const { return i == 0 ? zlbl_ : nullptr; }
    QLineEdit* txtTitle() const { return txtTitle_; }
    QCheckBox* chk(int i) const { return chk_[i]; }
    QPlainTextEdit* txtDesc() const { return txtDesc_; }
    QPushButton* cmd(int i) const { return cmd_[i]; }

  private:
    QLabel* zlbl_;
    QLineEdit* txtTitle_;
    QCheckBox* chk_[3];
    QPlainTextEdit* txtDesc_;
    QPushButton* cmd_[2];
};

}  // namespace tv
