/*
 * Puts a SimulatorReceiver and a simulator on two connections to one private D-Bus daemon, so each
 * notification really crosses the bus. The simulator side posts pings, records and inserts. The
 * receiver answers with pongs or passes the data to the hub, whose SessionLog shows what arrived.
 * Delivery is asynchronous, so the test spins until an effect shows before it checks values. A
 * second test covers how a notification name divides into interface and member.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/SimulatorReceiver.h"
#include "activity/SyncWire.h"
#include "chair/protocol/StepEstimator.h"
#include "platform/linux/DBusNotificationBus.h"
#include "support/common/Installed.h"
#include "support/dbus/PrivateBus.h"
#include "support/platform/MemoryDefaults.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

constexpr Activity::StepConstants kSteps{StepEstimators::calibrationCadence};

class NoSync : public SyncAnnouncer {
 public:
  void start() override {}
  void stop() override {}
  void announce(int64_t) override {}
  void announceState(bool) override {}
};

// The application and a simulator as two clients of a private session bus.
TEST(SimulatorOverDBusTest, PingRecordAndInsertTravelAsSessionBusSignals) {
  PrivateBus bus;
  OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not start a private session bus");
  const auto address = QString::fromStdString(bus.address());
  auto app = QDBusConnection::connectToBus(address, QStringLiteral("oskavel-app"));
  auto simulator = QDBusConnection::connectToBus(address, QStringLiteral("oskavel-simulator"));
  ASSERT_TRUE(app.isConnected() && simulator.isConnected());
  {
    // This inner block destroys the receiver and both bus wrappers before their connections are
    // closed by name at the end.
    DBusNotificationBus appBus(app);
    DBusNotificationBus simulatorBus(simulator, QStringLiteral("/simulator"));
    std::vector<int64_t> pongs;
    // Subscribed before the receiver starts: D-Bus keeps no signals for late listeners, so the
    // pong at start would be lost.
    simulatorBus.observe("ch.oskavel.simulator.pong",
                         [&](const std::optional<NotificationInfo>& info) {
                           ASSERT_TRUE(info);
                           // std::get throws on another alternative, so this also checks that the
                           // number is still an int64_t after crossing the bus.
                           pongs.push_back(std::get<int64_t>(info->at("chairLive")));
                         });

    SessionLog log(std::nullopt);
    NoSync sync;
    MemoryDefaults defaults;
    defaults.set("SimulatorEnabled", true);
    Activity hub(log, sync, defaults, kSteps, [](std::function<void()> w) { w(); });
    hub.start("leg-travel/3");
    bool chairRunning = false;
    SimulatorReceiver::Hooks hooks;
    hooks.chairIsRunning = [&] { return chairRunning; };
    SimulatorReceiver receiver(hub, appBus, defaults, hooks);
    receiver.start();
    ASSERT_TRUE(spinUntil([&] { return pongs.size() == 1; })) << "the pong at start";
    EXPECT_EQ(pongs[0], 0);

    chairRunning = true;
    simulatorBus.post("ch.oskavel.simulator.ping", {});
    ASSERT_TRUE(spinUntil([&] { return pongs.size() == 2; }));
    EXPECT_EQ(pongs[1], 1);
    chairRunning = false;

    // A signal without user information, and one with the wrong kind, change nothing.
    simulator.send(QDBusMessage::createSignal(
        QStringLiteral("/x"), QStringLiteral("ch.oskavel.simulator"), QStringLiteral("record")));
    auto wrongKind = QDBusMessage::createSignal(
        QStringLiteral("/x"), QStringLiteral("ch.oskavel.simulator"), QStringLiteral("record"));
    wrongKind << QStringLiteral("connected=10");
    simulator.send(wrongKind);

    // Signals from one sender arrive in order. Once this record is in the log, the two malformed
    // ones before it have been handled, so the wait also covers them.
    simulatorBus.post("ch.oskavel.simulator.record",
                      {{"connected", 10.0}, {"active", 4.0}, {"steps", int64_t{3}}});
    ASSERT_TRUE(spinUntil([&] { return !log.all().empty(); }));
    const auto recorded = log.all().at(0);
    EXPECT_EQ(recorded.minutes.at(0).connected, 10);
    EXPECT_EQ(recorded.minutes.at(0).steps, 3);

    // Two hours ago for ten minutes: the session ended 6600 s ago and can't overlap the record
    // just made.
    const double start = Date::now().secondsSince1970 - 7200;
    ChairSession past{
        "x", "SIM1", Date{start}, Date{start + 600}, {ChairMinute(int64_t(start / 60))}, "e", 0};
    simulatorBus.post("ch.oskavel.simulator.insert", {{"session", SyncWire::encode(past).value()}});
    ASSERT_TRUE(spinUntil([&] { return log.all().size() == 2; }));
    // Inserted second but found first, because it began earlier than the recorded session.
    EXPECT_EQ(log.all().front().serial, "SIM1");
    EXPECT_EQ(log.seq(), 2) << "the first two signals were dropped";
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("oskavel-app"));
  QDBusConnection::disconnectFromBus(QStringLiteral("oskavel-simulator"));
}

TEST(DBusNotificationBusTest, NamesSplitAtTheirLastDot) {
  QString interface;
  QString member;
  ASSERT_TRUE(DBusNotificationBus::split("ch.oskavel.simulator.ping", &interface, &member));
  EXPECT_EQ(interface, QStringLiteral("ch.oskavel.simulator"));
  EXPECT_EQ(member, QStringLiteral("ping"));
  // Without a dot there is no interface, and a dot at the end leaves an empty member; both are
  // refused.
  EXPECT_FALSE(DBusNotificationBus::split("nodot", &interface, &member));
  EXPECT_FALSE(DBusNotificationBus::split("trailing.", &interface, &member));
}

}  // namespace
}  // namespace oskavel
