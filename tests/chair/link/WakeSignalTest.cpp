#include "chair/link/WakeSignal.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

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
    pollfd p{wake.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
  }
}

// Whether thread `tid` of this process sleeps in a wait on descriptors (poll,
// select, epoll) at this moment.
bool blockedOnDescriptors(pid_t tid) {
  return sleepsIn(tid, {
#ifdef SYS_poll  // x86-64 also has the old calls; others have only the p-calls
                           SYS_poll, SYS_select, SYS_epoll_wait,
#endif
                           SYS_ppoll, SYS_pselect6, SYS_epoll_pwait});
}

TEST(WakeSignal, WakesAWaitOnAnotherThread) {
  // Shared with the waiter, which outlives the test if the raise never ends its wait.
  struct Waiter {
    WakeSignal wake;
    std::atomic<pid_t> tid{0};
    std::promise<bool> woke;
  };
  auto waiter = std::make_shared<Waiter>();
  auto woke = waiter->woke.get_future();
  std::thread thread([waiter] {
    waiter->tid = ::gettid();
    waiter->woke.set_value(waiter->wake.waitFor(3600));
  });

  // Raised only once the waiter sleeps in its wait, so that the raise is what ends it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool asleep = false;
  while (!asleep && std::chrono::steady_clock::now() < deadline) {
    const pid_t tid = waiter->tid;
    asleep = tid != 0 && blockedOnDescriptors(tid);
    std::this_thread::yield();
  }
  waiter->wake.raise();
  const bool ended = woke.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (ended) {
    thread.join();
  } else {
    thread.detach();
  }
  EXPECT_TRUE(asleep) << "the waiter never slept in its wait";
  ASSERT_TRUE(ended) << "the raise did not end the wait";
  EXPECT_TRUE(woke.get());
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
