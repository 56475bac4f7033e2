// frmOverwrite: the "Overwrite ?" dialog. It shows one file-exists question
// of an OverwriteDialog (its caption, the path in txtName with the caret
// where the question puts it, the information label) with the six answers
// cCmd(0..5) and the two naming buttons cCmdNaming(0..1), and reports which
// answer was pressed; what an answer does is the OverwriteDialog's business.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <string>

#include "download/overwrite.h"

namespace tv {

class frmOverwrite : public QDialog {
    Q_OBJECT
  public:
    // A naming button takes its picture and tool tip from the main window's
    // button of the same purpose; click gets the button that was pressed.
    struct NamingButton {
        QIcon icon;
        QString toolTip;
        std::function<void(QWidget* button)> click;
    };

    // folder: cCmdNaming(0), the download folder choice; naming:
    // cCmdNaming(1), the naming menu. The dialog is centred over owner.
    frmOverwrite(OverwriteDialog& question, const NamingButton& folder, const NamingButton& naming,
                 QWidget* owner);

    // Shows the question modally and returns the index of the pressed
    // button; Skip when the dialog was closed without one. The name box's
    // text and caret go back into the question.
    int Ask();

    // InfoLbl: the label under the buttons; an empty text hides it, and the
    // dialog grows or shrinks to show it.
    void setInfoLbl(const std::string& text);

    QLabel* zLblTitle() const { return title_; }
    QLineEdit* txtName() const { return txtName_; }
    QPushButton* cCmd(int i) const { return cCmd_[i]; }
    QToolButton* cCmdNaming(int i) const { return cCmdNaming_[i]; }
    QLabel* zLblInfo() const { return info_; }

    void setVisible(bool visible) override;

  protected:
    void reject() override;  // Esc and a close from outside: Skip

  private:
    void press(int index);

    OverwriteDialog& q_;
    QWidget* owner_;
    QLabel* title_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QPushButton* cCmd_[kOverwriteButtons] = {};
    QToolButton* cCmdNaming_[2] = {};
    QLabel* info_ = nullptr;
    int pressed_ = kOverwriteSkip;
};

}  // namespace tv
