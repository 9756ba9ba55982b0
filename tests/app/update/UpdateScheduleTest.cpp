/*
 * Checks when the schedule starts an update check: once shortly after the start, and again after a
 * wake if the last check is old enough. The schedule reads the time from the test's own clock,
 * while its short delays run on real timers. Tests therefore move the clock by hand, trigger a
 * wake on a watcher, and let events run until the check is counted.
 */
#include "app/update/UpdateSchedule.h"

#include <gtest/gtest.h>

#include "support/platform/ManualSleepWatcher.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

using namespace std::chrono_literals;

class UpdateScheduleTest : public ::testing::Test {
 protected:
  std::unique_ptr<UpdateSchedule> make() {
    UpdateSchedule::Times times;
    times.first = 20ms;
    times.interval = 1h;
    times.afterWake = 30ms;
    times.wakeGap = 3600s;
    // The clock is a lambda that reads the now field at each call, so a test makes hours pass just
    // by adding to it.
    return std::make_unique<UpdateSchedule>([this] { ++checks; },
                                            std::vector<SleepWatcher*>{&logind, &clock}, times,
                                            [this] { return now; });
  }

  UpdateSchedule::Clock::time_point now = UpdateSchedule::Clock::time_point() + 100000h;
  ManualSleepWatcher logind;
  ManualSleepWatcher clock;
  int checks = 0;
};

TEST_F(UpdateScheduleTest, FirstCheckComesShortlyAfterStart) {
  auto schedule = make();
  schedule->start();
  EXPECT_EQ(checks, 0);
  ASSERT_TRUE(spinUntil([&] { return checks == 1; }));
  EXPECT_EQ(schedule->lastUpdateCheck(), now);
}

TEST_F(UpdateScheduleTest, AWakeChecksOnlyWhenTheLastCheckIsAnHourOld) {
  auto schedule = make();
  schedule->start();
  ASSERT_TRUE(spinUntil([&] { return checks == 1; }));

  // Woken within the hour: no check.
  now += 59min;
  logind.wake();
  EXPECT_FALSE(schedule->wakeCheckPending());

  // Later: one check a little after the wake, also when both watchers saw it.
  now += 2min;
  // 59 + 2 = 61 minutes have now passed since the first check, more than the interval of one hour.
  logind.wake();
  clock.wake();
  EXPECT_TRUE(schedule->wakeCheckPending());
  EXPECT_EQ(checks, 1) << "the wake's check waits a moment";
  ASSERT_TRUE(spinUntil([&] { return checks == 2; }));
  // Gives a second check, had both wakes queued one, the chance to run before the count is
  // compared.
  processPendingEvents();
  EXPECT_EQ(checks, 2);
  EXPECT_FALSE(schedule->wakeCheckPending());
  EXPECT_EQ(schedule->lastUpdateCheck(), now);
  // Right after that check, a wake starts none.
  clock.wake();
  EXPECT_FALSE(schedule->wakeCheckPending());
}

TEST_F(UpdateScheduleTest, AWakeBeforeAnyCheckChecks) {
  UpdateSchedule::Times times;
  // The regular first check is an hour away, so the one seen within the wait can only come from
  // the wake.
  times.first = 1h;
  times.afterWake = 10ms;
  UpdateSchedule schedule([this] { ++checks; }, {&logind}, times, [this] { return now; });
  schedule.start();
  logind.wake();
  ASSERT_TRUE(spinUntil([&] { return checks == 1; }));
}

}  // namespace
}  // namespace oskavel
