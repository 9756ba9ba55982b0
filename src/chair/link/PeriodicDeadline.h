#pragma once

#include <cstdint>
#include <ctime>

namespace oskavel {

class WakeFlag;

// Sleeps to absolute deadlines on the monotonic clock, one period apart, so that a
// loop keeps its rate without drift. A loop that falls more than a period behind
// starts counting again from now instead of racing to catch up.
class PeriodicDeadline {
 public:
  explicit PeriodicDeadline(double periodSeconds);

  // Sleeps until the next deadline (at once when it has passed).
  void sleepUntilNext();
  // The same, unless `wake` is raised first: true when the deadline came, false
  // when the wake came first. A wake leaves the deadline where it was, so the
  // passes in between do not move the loop's rate.
  bool sleepUntilNext(WakeFlag& wake);
  // Counts afresh from now: the next deadline is one period away.
  void restart();
  // The deadline the next sleep waits for, in nanoseconds on CLOCK_MONOTONIC (one
  // period after the last one reached, when that sleep has not begun).
  int64_t upcomingNs() const;

 private:
  void advance();

  long periodNs_;
  timespec next_{};
  bool pending_ = false;  // next_ is a deadline not reached yet
};

// Seconds and nanoseconds on CLOCK_MONOTONIC.
double monotonicSeconds();
int64_t monotonicNs();

}  // namespace oskavel
