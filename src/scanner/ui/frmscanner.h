// frmScanner: the site scanner's window "scanner". Binds the start and Base
// boxes, the three picture buttons, the three Base buttons, the to-do list,
// the counts label, the status strip and the Preferences menu to a SiteScan,
// which does the crawl and keeps every rule. A tool window without owner.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <memory>

#include "scanner/sitescan.h"
#include "tools/statusbar.h"

namespace tv {

class ctlStatusBar;
class ScanToDoModel;

// The pictures of the main window's play, pause and stop buttons.
struct ScannerPictures {
    QIcon play, pause, stop;
};

class frmScanner : public QWidget, public ScanView {
    Q_OBJECT
  public:
    // The window loads: the boxes take the main window's address and BASE.
    frmScanner(Host& host, const Settings& settings, ScanEnv& env, const ScannerPictures& pictures);
    ~frmScanner() override;

    SiteScan& scan() { return *scan_; }
    StatusBarModel& statusBar() { return status_; }

    // Asks the window to close by its rules; false when it stays.
    bool unload() { return close(); }
    // Told once the window has agreed to close (the main window clears its
    // flag and unticks its menu entry).
    std::function<void()> onUnloaded;

    QLineEdit* txtInStart() const { return txtInStart_; }
    QLineEdit* txtInBase() const { return txtInBase_; }
    QToolButton* zcAny(int i) const { return zcAny_[i]; }
    QPushButton* txtInBaseCmd(int i) const { return txtInBaseCmd_[i]; }
    QListView* lstLnkDo() const { return lstLnkDo_; }
    QLabel* StatusInfoLbl() const { return info_; }
    ctlStatusBar* StatusLbl() const { return statusLbl_; }
    QAction* zmSpref() const { return zmSpref_; }

    // Where the window's frame goes: centred over the window it is opened
    // from, and wholly inside the screen (its top left one when it is larger).
    static QPoint PlaceOver(const QRect& owner, const QSize& outer, const QRect& screen);

    // ScanView
    void stateApplied(int state) override;
    void captionChanged() override;
    void infoChanged() override;
    void baseChanged() override;
    void focusStart() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    StatusBarModel status_{kScanReadyStatus};
    std::unique_ptr<SiteScan> scan_;
    ScanToDoModel* toDoModel_ = nullptr;
    QLineEdit* txtInStart_ = nullptr;
    QLineEdit* txtInBase_ = nullptr;
    QToolButton* zcAny_[3] = {};
    QPushButton* txtInBaseCmd_[3] = {};
    QListView* lstLnkDo_ = nullptr;
    QLabel* info_ = nullptr;
    ctlStatusBar* statusLbl_ = nullptr;
    QAction* zmSpref_ = nullptr;
};

}  // namespace tv
