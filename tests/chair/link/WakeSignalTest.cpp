/*
 * Checks that a raised WakeSignal stays raised, unlike a flag that one wait uses up, and that its
 * waits end on a raise from another thread or on a second descriptor.
 */
#include "chair/link/WakeSignal.h"

#include <poll.h>
#include <sys/syscall.h>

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

}  // namespace
}  // namespace oskavel
