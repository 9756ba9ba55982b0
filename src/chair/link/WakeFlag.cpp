#include "chair/link/WakeFlag.h"

namespace oskavel {

void WakeFlag::raise() {
  {
    std::lock_guard hold(mutex_);
    flag_ = true;
  }
  raised_.notify_one();
}

bool WakeFlag::waitUntil(Clock::time_point deadline) {
  std::unique_lock hold(mutex_);
  // A timed wait on the steady clock sleeps to the absolute deadline (the futex
  // behind it is armed on CLOCK_MONOTONIC), as clock_nanosleep would.
  if (!raised_.wait_until(hold, deadline, [this] { return flag_; })) {
    return false;
  }
  flag_ = false;
  return true;
}

void WakeFlag::wait() {
  std::unique_lock hold(mutex_);
  raised_.wait(hold, [this] { return flag_; });
  flag_ = false;
}

}  // namespace oskavel
