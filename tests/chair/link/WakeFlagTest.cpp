#include "chair/link/WakeFlag.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "chair/link/PeriodicDeadline.h"

namespace oskavel {
namespace {

using Clock = WakeFlag::Clock;

TEST(WakeFlag, ARaiseEndsOneWaitOnly) {
  WakeFlag flag;
  EXPECT_FALSE(flag.waitUntil(Clock::now()));
  flag.raise();
  flag.raise();  // raises before a wait come to one
  EXPECT_TRUE(flag.waitUntil(Clock::now() + std::chrono::hours(1)));
  EXPECT_FALSE(flag.waitUntil(Clock::now() + std::chrono::milliseconds(10)));
}

TEST(WakeFlag, WakesAWaitWithoutTimeOutOnAnotherThread) {
  WakeFlag flag;
  bool woke = false;
  std::thread waiter([&] {
    flag.wait();
    woke = true;
  });
  flag.raise();
  waiter.join();
  EXPECT_TRUE(woke);
  // Taken by that wait: the next one times out.
  EXPECT_FALSE(flag.waitUntil(Clock::now()));
}

TEST(PeriodicDeadline, AWakeComesBeforeTheDeadlineAndLeavesItWhereItWas) {
  WakeFlag flag;
  double start = monotonicSeconds();
  PeriodicDeadline deadline(0.05);
  flag.raise();
  EXPECT_FALSE(deadline.sleepUntilNext(flag));
  EXPECT_TRUE(deadline.sleepUntilNext(flag));
  EXPECT_GE(monotonicSeconds(), start + 0.05);
  EXPECT_TRUE(deadline.sleepUntilNext(flag));
  EXPECT_GE(monotonicSeconds(), start + 0.10);
  double restarted = monotonicSeconds();
  deadline.restart();
  EXPECT_TRUE(deadline.sleepUntilNext(flag));
  EXPECT_GE(monotonicSeconds(), restarted + 0.05);
}

}  // namespace
}  // namespace oskavel
