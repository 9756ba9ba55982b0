// Wakes from logind's signal on a private bus standing in for the system bus, and
// from the suspend clock.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include "platform/linux/LogindSleepWatcher.h"
#include "platform/linux/SuspendClockWatcher.h"
#include "support/common/Installed.h"
#include "support/dbus/PrivateBus.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

TEST(LogindSleepWatcher, WakesWhenLogindSaysSleepIsOver) {
  PrivateBus bus;
  OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not be started");
  const QString address = QString::fromStdString(bus.address());
  QDBusConnection watcherSide = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
  QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
  ASSERT_TRUE(watcherSide.isConnected());
  ASSERT_TRUE(logind.registerService(QString::fromLatin1(LogindSleepWatcher::service)));

  int wakes = 0;
  {
    LogindSleepWatcher watcher(watcherSide);
    ASSERT_TRUE(watcher.listening());
    watcher.onWake = [&] { ++wakes; };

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
    ASSERT_TRUE(spinUntil([&] { return wakes == 1; }));
    announce(false, path);
    ASSERT_TRUE(spinUntil([&] { return wakes == 2; }));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
  QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
}

TEST(LogindSleepWatcher, WithoutABusItListensToNothing) {
  LogindSleepWatcher watcher(QDBusConnection(QStringLiteral("not connected")));
  EXPECT_FALSE(watcher.listening());
}

TEST(SuspendClockWatcher, WakesWhenTheTimeSpentSuspendedGrows) {
  double suspended = 5.0;
  int wakes = 0;
  SuspendClockWatcher watcher(
      std::chrono::hours(1), [&] { return suspended; }, 2.0);
  watcher.onWake = [&] { ++wakes; };
  const struct {
    double slept;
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
