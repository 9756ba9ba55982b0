#include "chair/link/WakeSignal.h"

#include <poll.h>

#include <thread>

#include <gtest/gtest.h>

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
    pollfd p{wake.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
  }
}

TEST(WakeSignal, WakesAWaitOnAnotherThread) {
  WakeSignal wake;
  bool woke = false;
  std::thread waiter([&] { woke = wake.waitFor(600); });
  wake.raise();
  waiter.join();
  EXPECT_TRUE(woke);
}

TEST(WakeSignal, AWaitAlsoEndsWhenItsOtherDescriptorPollsReadable) {
  WakeSignal wake;
  WakeSignal other;
  EXPECT_FALSE(wake.waitFor(0.01, other.fd()));
  other.raise();
  EXPECT_TRUE(wake.waitFor(600, other.fd()));
  EXPECT_FALSE(wake.isRaised());
}

}  // namespace
}  // namespace oskavel
