// Desktop notices over D-Bus, with the tray balloon where there is no service.
#include "main/ui/frmmainnotify.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QWidget>

#include "widgets/qtstrings.h"

namespace tv {

namespace {
// Delivers one notice at a time and runs the caller's action when it is clicked. notify() stores
// the action, then picks a route: a Notify call when the bus has or can start the service, else
// showBalloon(), which also takes over when the call fails. Both routes share action_, so a click
// runs the latest one. id_ ties bus signals to the current notice and is 0 when there is none or a
// balloon is used.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notice invokes, by the protocol's name.
const QString kDefaultAction = QStringLiteral("default");
// How long our own tray icon stays for its balloon.
constexpr int kBalloonMs = 15000;
}  // namespace

frmMainNotify::frmMainNotify(QWidget& window, std::function<QSystemTrayIcon*()> trayIcon)
    : window_(window), bus_(QDBusConnection::sessionBus()), trayIcon_(std::move(trayIcon)) {
    balloonHide_.setSingleShot(true);
    connect(&balloonHide_, &QTimer::timeout, this, [this] {
        if (balloon_) balloon_->hide();
    });
}

void frmMainNotify::setBus(const QDBusConnection& bus) {
    // The old subscriptions are dropped while bus_ still names the old connection; after the
    // assignment they could no longer be reached. id_ is cleared because it was issued on the old
    // bus, and the next notify() subscribes afresh.
    if (signalsConnected_) {
        bus_.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(uint, QString)));
        bus_.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                        SLOT(notificationClosed(uint, uint)));
    }
    bus_ = bus;
    signalsConnected_ = false;
    id_ = 0;
}

bool frmMainNotify::serviceOnBus() {
    if (!bus_.isConnected() || !bus_.interface()) return false;
    QDBusConnectionInterface* names = bus_.interface();
    // A failed query yields false here and an empty list below, so errors lead to the balloon.
    if (names->isServiceRegistered(kService).value()) return true;
    // A service the bus starts on the first call counts as well.
    return names->activatableServiceNames().value().contains(kService);
}

void frmMainNotify::notify(const std::string& title, const std::string& text,
                           std::function<void()> action) {
    action_ = std::move(action);
    const QString summary = toQString(title);
    const QString body = toQString(text);
    if (!serviceOnBus()) {
        showBalloon(summary, body);
        return;
    }
    // Subscribed once per bus and before the call goes out; subscribing on each notice would run
    // the action several times for one click.
    if (!signalsConnected_) {
        bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(actionInvoked(uint, QString)));
        bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(notificationClosed(uint, uint)));
        signalsConnected_ = true;
    }
    // Passing id_ as replaces_id makes a new notice when it is 0 and replaces the earlier one
    // otherwise: with id_ 7, notice 7 is updated. The service checks argument types, so id_ must
    // stay unsigned and the timeout a signed int; -1 leaves the duration to the service.
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    call << QStringLiteral("tarvik") << id_ << QStringLiteral("folder-download") << summary << body
         << QStringList{kDefaultAction, QStringLiteral("Open Folder")} << QVariantMap() << int(-1);
    // Asynchronous, so a service that hangs never freezes the window.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<uint> reply = *w;
                // Deleted later because the watcher is still emitting the signal that runs this
                // lambda.
                w->deleteLater();
                if (reply.isError()) {
                    showBalloon(summary, body);
                } else {
                    // Kept so that actionInvoked() can recognise the click and the next notice can
                    // replace this one.
                    id_ = reply.value();
                }
            });
}

void frmMainNotify::actionInvoked(uint id, const QString& key) {
    // Every program's notices come by on the bus; only ours are acted on.
    if (id == 0 || id != id_ || key != kDefaultAction) return;
    if (action_) action_();
}

void frmMainNotify::notificationClosed(uint id, uint) {
    // With id_ 7, closing 7 resets it to 0 and the next notice is a new one; closing 3 changes
    // nothing.
    if (id != 0 && id == id_) id_ = 0;
}

void frmMainNotify::showBalloon(const QString& title, const QString& text) {
    // action_ already belongs to the new notice, so a click on an older service notice must no
    // longer match.
    id_ = 0;
    QSystemTrayIcon* icon = trayIcon_ ? trayIcon_() : nullptr;
    if (!icon || !icon->isVisible()) {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
        if (!balloon_) {
            balloon_ = new QSystemTrayIcon(window_.windowIcon(), this);
            balloon_->setObjectName(QStringLiteral("notifyIcon"));
            balloon_->setToolTip(window_.windowTitle());
        }
        balloon_->show();
        // Starting a running timer restarts it, so a second balloon gets its full time too.
        balloonHide_.start(kBalloonMs);
        icon = balloon_;
    }
    // Clicks are connected only when the icon changes, and the former icon is let go first, so one
    // click runs the action once.
    if (balloonSource_ != icon) {
        if (balloonSource_) disconnect(balloonSource_, nullptr, this, nullptr);
        balloonSource_ = icon;
        connect(icon, &QSystemTrayIcon::messageClicked, this, &frmMainNotify::balloonClicked);
    }
    icon->showMessage(title, text, QSystemTrayIcon::Information);
}

void frmMainNotify::balloonClicked() {
    if (balloon_) balloon_->hide();
    if (action_) action_();
}

}  // namespace tv
