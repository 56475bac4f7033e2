// frmMain's tray mode. Minimised where the desktop has a notification area,
// the window hides and an icon stands in for it, with the File menu as its
// menu less the items that need the window; a click on the icon brings the
// window back as it was, maximised or not.
#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <vector>

namespace tv {

class frmMainTray : public QObject {
  public:
    explicit frmMainTray(QMainWindow& window) : window_(window) {}
    ~frmMainTray() override;

    // The icon's menu, and the items of it that hide while in the tray.
    void setMenu(QMenu* menu) { menu_ = menu; }
    void hideInTray(QAction* item) { hidden_.push_back(item); }

    void set(bool on);
    bool active() const { return active_; }
    // The icon's tip follows the window's caption.
    void setToolTip(const QString& tip) {
        if (icon_) icon_->setToolTip(tip);
    }
    QSystemTrayIcon* icon() const { return icon_; }
    // Tests force a notification area where the platform reports none.
    void setAvailable(bool available) { available_ = available; }

    // The window's state changed: minimising goes to the tray once the
    // change is through; otherwise the tray remembers whether to come back
    // maximised.
    void windowStateChanged();

  private:
    QMainWindow& window_;
    QPointer<QMenu> menu_;
    QPointer<QSystemTrayIcon> icon_;
    std::vector<QAction*> hidden_;
    bool active_ = false;
    bool available_ = false;
    bool wasMaximized_ = false;
};

}  // namespace tv
