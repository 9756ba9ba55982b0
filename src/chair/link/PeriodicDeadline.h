#pragma once

#include <ctime>

namespace oskavel {

// Sleeps to absolute deadlines on the monotonic clock, one period apart, so that a
// loop keeps its rate without drift. A loop that falls more than a period behind
// starts counting again from now instead of racing to catch up.
class PeriodicDeadline {
 public:
  explicit PeriodicDeadline(double periodSeconds);

  // Sleeps until the next deadline (at once when it has passed).
  void sleepUntilNext();

 private:
  long periodNs_;
  timespec next_{};
};

// Seconds on CLOCK_MONOTONIC.
double monotonicSeconds();

}  // namespace oskavel
