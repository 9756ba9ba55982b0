#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace oskavel {

// A wake-up for one waiting thread: raised from any thread, it ends the wait in
// progress, or the next one when none is in progress, once. Unlike WakeSignal it
// is taken by the wait it ends, so the thread can wait on it again.
class WakeFlag {
 public:
  using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC

  void raise();
  // Waits until the flag is raised or `deadline` passes; true when it was raised
  // (it is then lowered again).
  bool waitUntil(Clock::time_point deadline);
  // Waits with no time-out until the flag is raised, and lowers it.
  void wait();

 private:
  std::mutex mutex_;
  std::condition_variable raised_;
  bool flag_ = false;
};

}  // namespace oskavel
