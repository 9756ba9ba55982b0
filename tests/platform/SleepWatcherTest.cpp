// Wakes from logind's signal on a private bus standing in for the system bus, and
// from the suspend clock.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include "platform/linux/LogindSleepWatcher.h"
#include "platform/linux/SuspendClockWatcher.h"
#include "platform/linux/SystemSleepWatcher.h"
#include "support/common/Installed.h"
#include "support/dbus/PrivateBus.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

TEST(LogindSleepWatcher, WakesWhenLogindSaysSleepIsOver) {
  PrivateBus bus;
  OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not be started");
  const QString address = QString::fromStdString(bus.address());
  // Watcher and sender have separate connections, so each signal really crosses the bus.
  QDBusConnection watcherSide = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
  QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
  ASSERT_TRUE(watcherSide.isConnected());
  // The name is taken before any signal is sent: a subscription by sender name only passes signals
  // from the connection that owns it.
  ASSERT_TRUE(logind.registerService(QString::fromLatin1(LogindSleepWatcher::service)));

  int wakes = 0;
  {
    LogindSleepWatcher watcher(watcherSide);
    ASSERT_TRUE(watcher.listening());
    // Set after construction, which loses nothing: no signal has been sent yet.
    watcher.onWake = [&] { ++wakes; };

    // The argument is true when sleep is about to begin and false when it is over, so only false
    // on the right path counts as a wake.
    auto announce = [&](bool sleeping, const QString& path) {
      auto signal =
          QDBusMessage::createSignal(path, QString::fromLatin1(LogindSleepWatcher::interface),
                                     QString::fromLatin1(LogindSleepWatcher::member));
      signal << sleeping;
      logind.send(signal);
    };
    const QString path = QString::fromLatin1(LogindSleepWatcher::path);
    announce(true, path);  // going to sleep: nothing yet
    announce(true, QStringLiteral("/elsewhere"));
    announce(false, QStringLiteral("/elsewhere"));  // not logind's manager
    announce(false, path);
    // A bus delivers one sender's messages in order, so the three signals that should be ignored
    // have arrived before this one.
    ASSERT_TRUE(spinUntil([&] { return wakes == 1; }));
    announce(false, path);
    ASSERT_TRUE(spinUntil([&] { return wakes == 2; }));
  }
  // Qt keeps connections by name for the whole process, and connecting under a name in use returns
  // the old connection. The next test uses "logind" again on its own bus, so the name has to be
  // released here, after the watcher is gone.
  QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
  QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
}

TEST(LogindSleepWatcher, WithoutABusItListensToNothing) {
  // A name that was never connected gives a connection object that is simply not connected.
  LogindSleepWatcher watcher(QDBusConnection(QStringLiteral("not connected")));
  EXPECT_FALSE(watcher.listening());
}

// The clock stands in for logind only until the bus says logind runs.
TEST(SystemSleepWatcher, PollsTheClockOnlyWhereLogindDoesNotRun) {
  PrivateBus bus;
  OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not be started");
  const QString address = QString::fromStdString(bus.address());
  QDBusConnection watcherSide = QDBusConnection::connectToBus(address, QStringLiteral("system"));
  QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
  ASSERT_TRUE(watcherSide.isConnected());
  double suspended = 0;
  // The hour keeps the clock's own timer from firing during the test, so only logind can cause the
  // wake counted below.
  auto clock = [&] {
    return std::make_unique<SuspendClockWatcher>(std::chrono::hours(1), [&] { return suspended; });
  };
  {
    SystemSleepWatcher withoutLogind(watcherSide, clock);
    // The answer here is that nobody owns logind's name, so the clock stays in use.
    ASSERT_TRUE(spinUntil([&] { return withoutLogind.answered(); }));
    EXPECT_TRUE(withoutLogind.pollingClock());
  }
  ASSERT_TRUE(logind.registerService(QString::fromLatin1(LogindSleepWatcher::service)));
  {
    SystemSleepWatcher withLogind(watcherSide, clock);
    // Checked before any events are processed. Until the answer is in, the clock covers the gap,
    // so a wake isn't missed on a machine without logind.
    EXPECT_TRUE(withLogind.pollingClock()) << "until the bus has answered";
    int wakes = 0;
    withLogind.onWake = [&] { ++wakes; };
    ASSERT_TRUE(spinUntil([&] { return withLogind.answered(); }));
    EXPECT_FALSE(withLogind.pollingClock());
    auto signal = QDBusMessage::createSignal(QString::fromLatin1(LogindSleepWatcher::path),
                                             QString::fromLatin1(LogindSleepWatcher::interface),
                                             QString::fromLatin1(LogindSleepWatcher::member));
    signal << false;
    logind.send(signal);
    ASSERT_TRUE(spinUntil([&] { return wakes == 1; })) << "logind's wakes come through";
  }
  {
    // With no bus there is no answer to wait for, so the watcher counts as answered from the start
    // and stays with the clock.
    SystemSleepWatcher withoutBus(QDBusConnection(QStringLiteral("not connected")), clock);
    EXPECT_TRUE(withoutBus.answered());
    EXPECT_TRUE(withoutBus.pollingClock());
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("system"));
  QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
}

// The timer is set to an hour, and poll() is called by hand after each step. The readings run 5,
// 5, 5.5, 6, 36, 36, 38. Growth of half a second at a time stays below the limit of 2.0, the jump
// of 30 wakes once, and an unchanged reading doesn't wake again, so the jump has become the new
// base. The last step grows by exactly 2.0 and counts, so the limit is inclusive.
TEST(SuspendClockWatcher, WakesWhenTheTimeSpentSuspendedGrows) {
  double suspended = 5.0;
  int wakes = 0;
  SuspendClockWatcher watcher(
      std::chrono::hours(1), [&] { return suspended; }, 2.0);
  watcher.onWake = [&] { ++wakes; };
  const struct {
    double slept;
    // The total expected so far, not the wakes of this one step.
    int wakes;
  } steps[] = {{0.0, 0}, {0.5, 0}, {0.5, 0}, {30.0, 1}, {0.0, 1}, {2.0, 2}};
  for (const auto& step : steps) {
    suspended += step.slept;
    watcher.poll();
    EXPECT_EQ(wakes, step.wakes) << "after sleeping " << step.slept << " s";
  }
  EXPECT_GE(SuspendClockWatcher::suspendedSinceBoot(), 0.0);
}

}  // namespace
}  // namespace oskavel
