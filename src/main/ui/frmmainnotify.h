// The desktop notices of the main window. A notice goes to the desktop's
// notification service (org.freedesktop.Notifications on the session bus)
// with a "default" action, which a click on it invokes; where no such
// service answers, it is a balloon at the window's icon in the notification
// area, and a click on the balloon is the action.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>

#include "main/mainlinks.h"

namespace tv {

class frmMainNotify : public QObject, public DesktopNotifier {
    Q_OBJECT
  public:
    // `trayIcon` gives the window's own icon while it is in the tray.
    frmMainNotify(QWidget& window, std::function<QSystemTrayIcon*()> trayIcon);

    void notify(const std::string& title, const std::string& text,
                std::function<void()> action) override;

    // The bus the service is looked for on: the session's, or a test's own.
    void setBus(const QDBusConnection& bus);
    // The service's id of the last notice (0: none, or a balloon).
    uint noticeId() const { return id_; }
    // The balloon's icon when the window had none in the tray.
    QSystemTrayIcon* balloonIcon() const { return balloon_; }

  private slots:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

  private:
    bool serviceOnBus();
    void showBalloon(const QString& title, const QString& text);
    void balloonClicked();

    QWidget& window_;
    QDBusConnection bus_;
    std::function<QSystemTrayIcon*()> trayIcon_;
    std::function<void()> action_;
    uint id_ = 0;
    bool signalsConnected_ = false;
    QPointer<QSystemTrayIcon> balloon_;        // ours, shown for the balloon only
    QPointer<QSystemTrayIcon> balloonSource_;  // the icon the balloon shows at
    QTimer balloonHide_;
};

}  // namespace tv
