#include "chair/link/WakeFlag.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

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
  // Shared with the waiter, which outlives the test if the raise never ends its wait.
  struct Waiter {
    WakeFlag flag;
    std::atomic<pid_t> tid{0};
    std::promise<void> woke;
  };
  auto waiter = std::make_shared<Waiter>();
  auto woke = waiter->woke.get_future();
  std::thread thread([waiter] {
    waiter->tid = ::gettid();
    waiter->flag.wait();
    waiter->woke.set_value();
  });
  // Raised only once the waiter sleeps, so that the raise is what ends its wait.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  bool asleep = false;
  while (!asleep && Clock::now() < deadline) {
    const pid_t tid = waiter->tid;
    asleep = tid != 0 && sleepsIn(tid, {SYS_futex});
    std::this_thread::yield();
  }
  waiter->flag.raise();
  const bool ended = woke.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (ended) {
    thread.join();
  } else {
    thread.detach();
  }
  EXPECT_TRUE(asleep) << "the waiter never slept in its wait";
  ASSERT_TRUE(ended) << "the raise did not end the wait";
  // Taken by that wait: the next one times out.
  EXPECT_FALSE(waiter->flag.waitUntil(Clock::now()));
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
