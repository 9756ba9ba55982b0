/*
 * Checks that a raise ends one WakeFlag wait and is used up by it, on one thread and across two,
 * and that a PeriodicDeadline sleeping on the flag keeps its schedule when a raise cuts a sleep
 * short.
 */
#include "chair/link/WakeFlag.h"

#include <sys/syscall.h>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "chair/link/PeriodicDeadline.h"
#include "support/common/ThreadState.h"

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
  // Both lambdas share ownership, so a waiter that never woke would still have a live flag after
  // the test gave up on it.
  auto flag = std::make_shared<WakeFlag>();
  auto waited = raiseWhileAsleep(
      [flag] {
        flag->wait();
        return true;
      },
      [flag] { flag->raise(); }, {SYS_futex});
  EXPECT_TRUE(waited.asleep) << "the waiter never slept in its wait";
  ASSERT_TRUE(waited.ended) << "the raise did not end the wait";
  // Taken by that wait: the next one times out.
  EXPECT_FALSE(flag->waitUntil(Clock::now()));
}

TEST(PeriodicDeadline, AWakeComesBeforeTheDeadlineAndLeavesItWhereItWas) {
  WakeFlag flag;
  double start = monotonicSeconds();
  PeriodicDeadline deadline(0.05);
  flag.raise();
  EXPECT_FALSE(deadline.sleepUntilNext(flag));
  // The early wake used up no period: this sleep still ends at the first deadline, start + 0.05,
  // and the next at start + 0.10.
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
