/*
 * Runs a FreedesktopNotifier against a private D-Bus daemon, first with nobody serving
 * notifications and then with a fake server. The fake records what it is asked to show, and the
 * test plays the user's click by sending the ActionInvoked signal from the server's connection.
 * Both connections belong to the test's thread, so replies and signals arrive only while the event
 * loop is spun.
 */
#include "platform/linux/FreedesktopNotifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

#include "support/common/Installed.h"
#include "support/dbus/PrivateBus.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {

// A stand-in notification daemon on the private bus: remembers what it was asked
// to show and hands out ids.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    QString app, summary, body;
    QStringList actions;
  };
  std::vector<Shown> shown;

 public Q_SLOTS:
  // The parameter types make up the D-Bus signature susssasa{sv}i; a call with other types would
  // find no matching slot. The icon, the hints and the two numbers are accepted but not kept.
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap&, int) {
    shown.push_back({app, summary, body, actions});
    // The size is taken after the push, so the first notification gets 1 + 40 = 41, the id that
    // the click test signals.
    return static_cast<uint>(shown.size()) + 40;
  }
};

namespace {

class FreedesktopNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not be started");
  }
  void TearDown() override {
    // Qt keeps connections by name for the whole process. Without this the next test would be
    // handed the old connection instead of one to its own bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
  }

  QDBusConnection connect(const QString& connection) {
    return QDBusConnection::connectToBus(QString::fromStdString(bus.address()), connection);
  }

  void serve() {
    server = connect(QStringLiteral("server"));
    // The object goes up before the name is claimed, so whoever sees the name on the bus also
    // finds the object behind it.
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &daemon,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }

  void emitAction(uint id, const QString& action) {
    auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                             QStringLiteral("org.freedesktop.Notifications"),
                                             QStringLiteral("ActionInvoked"));
    signal << id << action;
    server.send(signal);
  }

  PrivateBus bus;
  FakeNotificationServer daemon;
  // A placeholder that is not connected, since QDBusConnection has no default constructor; serve()
  // replaces it.
  QDBusConnection server{QString()};
};

TEST_F(FreedesktopNotifierTest, WithoutAServiceNotificationsAreUnavailable) {
  FreedesktopNotifier notifier(connect(QStringLiteral("client")));
  std::optional<Notifier::Authorization> status;
  notifier.authorizationStatus([&](Notifier::Authorization s) { status = s; });
  // No event loop has run yet, so this also requires the callback to be called before
  // authorizationStatus returns.
  EXPECT_EQ(status, Notifier::Authorization::denied);
  std::optional<std::string> error;
  // A flag of its own is needed because an empty error means both "not called yet" and "shown
  // without trouble".
  bool finished = false;
  notifier.add({"oskavel-reminder-2026-12-21", "Title", "Body"}, [&](std::optional<std::string> e) {
    error = e;
    finished = true;
  });
  spinUntil([&] { return finished; });
  EXPECT_TRUE(finished);
  EXPECT_TRUE(error.has_value());
}

TEST_F(FreedesktopNotifierTest, ShowsNotificationsAndReportsClicksOnOursOnly) {
  serve();
  FreedesktopNotifier notifier(connect(QStringLiteral("client")));
  std::optional<Notifier::Authorization> status;
  notifier.authorizationStatus([&](Notifier::Authorization s) { status = s; });
  EXPECT_EQ(status, Notifier::Authorization::authorized);

  std::vector<std::string> clicked;
  notifier.onClicked = [&](const std::string& id) { clicked.push_back(id); };
  bool finished = false;
  std::optional<std::string> error;
  notifier.add({"oskavel-reminder-2026-12-21", "Keep your 3-day streak", "Sit with Oskavel."},
               [&](std::optional<std::string> e) {
                 error = e;
                 finished = true;
               });
  spinUntil([&] { return finished; });
  ASSERT_TRUE(finished);
  EXPECT_EQ(error, std::nullopt);
  ASSERT_EQ(daemon.shown.size(), 1u);
  EXPECT_EQ(daemon.shown[0].app, QStringLiteral("Oskavel"));
  EXPECT_EQ(daemon.shown[0].summary, QStringLiteral("Keep your 3-day streak"));
  EXPECT_EQ(daemon.shown[0].actions.value(0), QStringLiteral("default"));

  // D-Bus keeps the order of one sender's messages, so once the third signal has been seen the two
  // before it have been delivered as well.
  emitAction(99, QStringLiteral("default"));  // another application's notification
  emitAction(41, QStringLiteral("other"));    // not the click
  emitAction(41, QStringLiteral("default"));
  spinUntil([&] { return !clicked.empty(); });
  // One more turn of the event loop gives a surplus click the chance to show up in the comparison.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(clicked, std::vector<std::string>{"oskavel-reminder-2026-12-21"});
}

}  // namespace
}  // namespace oskavel

#include "FreedesktopNotifierTest.moc"
