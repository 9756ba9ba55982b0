#include "chair/link/WakeSignal.h"

#include <poll.h>
#include <sys/syscall.h>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "support/common/ThreadState.h"

namespace oskavel {
namespace {

TEST(WakeSignal, StaysRaisedForEveryLaterWait) {
  WakeSignal wake;
  ASSERT_GE(wake.fd(), 0);
  EXPECT_FALSE(wake.isRaised());
  EXPECT_FALSE(wake.waitFor(0.01));
  wake.raise();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(wake.isRaised());
    EXPECT_TRUE(wake.waitFor(600));
    // A poll with no timeout sees the descriptor readable on each pass, so neither isRaised() nor
    // waitFor() may drain it.
    pollfd p{wake.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
  }
}

TEST(WakeSignal, WakesAWaitOnAnotherThread) {
  auto wake = std::make_shared<WakeSignal>();
  // The waiter sleeps in a wait on descriptors (poll, select, epoll); x86-64 also
  // has the old calls, others only the p-calls.
  auto waited = raiseWhileAsleep([wake] { return wake->waitFor(3600); }, [wake] { wake->raise(); },
                                 {
#ifdef SYS_poll
                                     SYS_poll, SYS_select, SYS_epoll_wait,
#endif
                                     SYS_ppoll, SYS_pselect6, SYS_epoll_pwait});
  EXPECT_TRUE(waited.asleep) << "the waiter never slept in its wait";
  ASSERT_TRUE(waited.ended) << "the raise did not end the wait";
  EXPECT_TRUE(waited.result);
}

TEST(WakeSignal, AWaitAlsoEndsWhenItsOtherDescriptorPollsReadable) {
  WakeSignal wake;
  WakeSignal other;
  EXPECT_FALSE(wake.waitFor(0.01, other.fd()));
  other.raise();
  // The true result tells only that the wait ended early; isRaised() tells whether this signal was
  // the cause, and here it was not.
  EXPECT_TRUE(wake.waitFor(600, other.fd()));
  EXPECT_FALSE(wake.isRaised());
}

// A wait that is not woken lasts at least the time asked for, also where that time is
// not a whole number of milliseconds (the demo's 10 ms pause came out as 9.3 ms).
TEST(WakeSignal, AWaitNobodyWakesLastsTheWholeTime) {
  WakeSignal wake;
  WakeSignal other;
  for (double seconds : {0.0004, 0.0019, 0.0105}) {
    for (int otherFd : {-1, other.fd()}) {
      SCOPED_TRACE(std::to_string(seconds) + (otherFd < 0 ? " s alone" : " s with a descriptor"));
      auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(wake.waitFor(seconds, otherFd));
      std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
      EXPECT_GE(waited.count(), seconds);
    }
  }
}

// Which of several descriptors woke the wait, with or without a time-out.
TEST(WakeSignal, AWaitOnSeveralDescriptorsTellsWhichPolledReadable) {
  WakeSignal wake;
  WakeSignal first;
  WakeSignal second;
  EXPECT_EQ(wake.waitForAny(0.01, {first.fd(), -1, second.fd()}),
            (std::vector<bool>{false, false, false}));
  second.raise();
  EXPECT_EQ(wake.waitForAny(std::nullopt, {first.fd(), -1, second.fd()}),
            (std::vector<bool>{false, false, true}));
  wake.raise();
  EXPECT_EQ(wake.waitForAny(std::nullopt, {first.fd()}), std::vector<bool>{false})
      << "the signal alone ends it too";
}

TEST(WakeSignal, AWaitWithoutATimeOutSleepsUntilWoken) {
  auto wake = std::make_shared<WakeSignal>();
  auto other = std::make_shared<WakeSignal>();
  auto waited = raiseWhileAsleep(
      [wake, other] { return wake->waitForAny(std::nullopt, {other->fd()}) == std::vector{true}; },
      [other] { other->raise(); }, {SYS_ppoll});
  EXPECT_TRUE(waited.asleep);
  ASSERT_TRUE(waited.ended);
  EXPECT_TRUE(waited.result);
}

}  // namespace
}  // namespace oskavel
