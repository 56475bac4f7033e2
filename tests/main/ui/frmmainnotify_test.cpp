// The desktop notice over D-Bus, against a notification service of the
// test's own on a private bus: the Notify call with its "default" action,
// the action on the service's ActionInvoked for this notice's id only (not
// for another program's, nor for another action), and a newer notice
// replacing the last one.
#include "main/ui/frmmainnotify.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

namespace tv {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

template <class F>
bool pumpUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// org.freedesktop.Notifications as far as the notice uses it: Notify is
// noted and answered with the next id.
class FakeNotifications : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.member() != QStringLiteral("Notify")) return false;
        calls.push_back(message.arguments());
        bus.send(message.createReply(QVariant::fromValue(++lastId)));
        return true;
    }
    std::vector<QList<QVariant>> calls;
    uint lastId = 40;
};

class NotifyBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForStarted(5000));
        ASSERT_TRUE(pumpUntil([this] {
            bus.waitForReadyRead(20);
            address += QString::fromUtf8(bus.readAllStandardOutput());
            return address.contains(QLatin1Char('\n'));
        }));
        address = address.trimmed();
        service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("tv-notify-service")));
        app = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("tv-notify-app")));
        ASSERT_TRUE(service->isConnected());
        ASSERT_TRUE(app->isConnected());
        ASSERT_TRUE(service->registerVirtualObject(kPath, &fake));
        ASSERT_TRUE(service->registerService(kService));
        notify = std::make_unique<frmMainNotify>(window, [] { return nullptr; });
        notify->setBus(*app);
    }
    void TearDown() override {
        notify.reset();
        if (service) service->unregisterObject(kPath);
        service.reset();
        app.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("tv-notify-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tv-notify-app"));
        if (bus.state() != QProcess::NotRunning) {
            bus.kill();
            bus.waitForFinished(5000);
        }
    }
    // The service tells of an action on a notice.
    void invoke(uint id, const QString& key) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.Notifications"),
                                       QStringLiteral("ActionInvoked"));
        signal << id << key;
        service->send(signal);
    }
    void notifyOnce(int& ran) {
        notify->notify("tarvik - the handy tool", "download finished. 2 error(s)",
                       [&ran] { ++ran; });
    }

    QProcess bus;
    QString address;
    std::unique_ptr<QDBusConnection> service, app;
    FakeNotifications fake;
    QWidget window;
    std::unique_ptr<frmMainNotify> notify;
};

TEST_F(NotifyBusTest, TheNoticeGoesToTheServiceAndItsDefaultActionRunsForItsIdOnly) {
    int ran = 0;
    notifyOnce(ran);
    ASSERT_TRUE(pumpUntil([this] { return notify->noticeId() != 0; }));
    ASSERT_EQ(fake.calls.size(), 1u);
    const QList<QVariant>& a = fake.calls[0];
    ASSERT_EQ(a.size(), 8);
    EXPECT_EQ(a[1].toUInt(), 0u);  // replaces nothing
    EXPECT_EQ(a[3].toString(), QStringLiteral("tarvik - the handy tool"));
    EXPECT_EQ(a[4].toString(), QStringLiteral("download finished. 2 error(s)"));
    const QStringList actions = a[5].toStringList();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0], QStringLiteral("default"));
    EXPECT_EQ(notify->noticeId(), 41u);

    // Another program's notice, and another action of ours, do nothing.
    invoke(99, QStringLiteral("default"));
    invoke(41, QStringLiteral("other"));
    invoke(41, QStringLiteral("default"));
    ASSERT_TRUE(pumpUntil([&ran] { return ran > 0; }));

    // The next run's notice replaces this one. Its answer comes after the
    // three signals, so by then each of them has been handled.
    notifyOnce(ran);
    ASSERT_TRUE(pumpUntil([this] { return notify->noticeId() == 42u; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(notify->balloonIcon(), nullptr);
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[1][1].toUInt(), 41u);
}

}  // namespace
}  // namespace tv
