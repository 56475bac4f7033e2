// frmFiler: the "Filename Generator" tool window. Binds its boxes to a
// FilenameGenerator and follows it: "&Generate" turns into "&Stop" while a
// generation runs, the inputs are disabled meanwhile, the two options follow
// "&Add". The two buttons also follow the main window's State, which the
// owner applies through stateApplied. Its close box and F9 only hide it.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "tools/filenamegen.h"

namespace tv {

class frmFiler : public QDialog {
    Q_OBJECT
  public:
    // Asks the generator's owner to apply its State once, so the buttons
    // follow it from the start.
    explicit frmFiler(FilenameGenerator& generator, QWidget* owner = nullptr);
    ~frmFiler() override;

    // The main window applied a State: whether its table enables the two
    // buttons (States 0, 2 and 9).
    void stateApplied(bool buttonsEnabled);

    QLineEdit* txtDef(int i) const { return txtDef_[i]; }
    QLabel* zLbl() const { return zLbl_; }
    QLineEdit* txtRange() const { return txtRange_; }
    QCheckBox* txtRangeTrail() const { return txtRangeTrail_; }
    QCheckBox* chkAdd() const { return chkAdd_; }
    QRadioButton* chkAddOpt(int i) const { return chkAddOpt_[i]; }
    QPushButton* cApply(int i) const { return cApply_[i]; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Esc: the cancel button, "&Clear"

  private:
    void apply();

    FilenameGenerator& gen_;
    bool ownerEnabled_ = true;
    QLineEdit* txtDef_[2];
    QLabel* zLbl_;
    QLineEdit* txtRange_;
    QCheckBox* txtRangeTrail_;
    QCheckBox* chkAdd_;
    QRadioButton* chkAddOpt_[2];
    QPushButton* cApply_[2];
};

}  // namespace tv
