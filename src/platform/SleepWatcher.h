#pragma once

#include <functional>

namespace oskavel {

// Tells when the computer has woken from sleep (suspend or hibernation).
class SleepWatcher {
 public:
  virtual ~SleepWatcher() = default;

  // Called on the main thread after each wake.
  std::function<void()> onWake;

 protected:
  void woke() {
    if (onWake) {
      onWake();
    }
  }
};

}  // namespace oskavel
