// frmInfo: the URL info window "Info". Binds the Referer, BASE and entry
// boxes, the four buttons (Get Info, Apply, Close, Test), the result text
// and the status strip to a UrlInfo, which does the work.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <string>

#include "tools/urlinfo.h"

namespace tv {

class ctlStatusBar;

class frmInfo : public QDialog, public InfoView {
    Q_OBJECT
  public:
    // mainWindow owns the window when GetInfo names no owner.
    frmInfo(UrlInfo& info, QWidget* mainWindow);
    ~frmInfo() override;

    // Fills the boxes (see UrlInfo::GetInfo) and shows the window, not
    // modal, owned by `owner` or else by the main window.
    void GetInfo(const std::string& address, QWidget* owner = nullptr,
                 const std::string& referrer = {}, const std::string& base = {});

    QLineEdit* txtRef() const { return txtRef_; }
    QLineEdit* txtBase() const { return txtBase_; }
    QLineEdit* txtUrl() const { return txtUrl_; }
    // 0 Get Info, 1 Test, 2 Apply, 3 Close.
    QPushButton* cmd(int i) const { return cmd_[i]; }
    QPlainTextEdit* txt() const { return txt_; }
    ctlStatusBar* StatusLbl() const { return status_; }

    // InfoView
    void boxesChanged() override;
    void resultChanged() override;
    void busyChanged() override;
    void closeWindow() override;

  protected:
    void reject() override;  // Esc and the close box: Close
    void closeEvent(QCloseEvent* event) override;

  private:
    void getInfo();

    UrlInfo& info_;
    QPointer<QWidget> mainWindow_;
    QLineEdit* txtRef_ = nullptr;
    QLineEdit* txtBase_ = nullptr;
    QLineEdit* txtUrl_ = nullptr;
    QPushButton* cmd_[4] = {};
    QPlainTextEdit* txt_ = nullptr;
    ctlStatusBar* status_ = nullptr;
};

}  // namespace tv
