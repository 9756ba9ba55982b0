#pragma once

#include "platform/SleepWatcher.h"

namespace oskavel {

// A sleep watcher that a test wakes by hand.
class ManualSleepWatcher final : public SleepWatcher {
 public:
  void wake() { woke(); }
};

}  // namespace oskavel
