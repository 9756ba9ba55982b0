#pragma once

#include <QObject>
#include <chrono>
#include <functional>

#include "platform/SleepWatcher.h"

class QTimer;

namespace oskavel {

// Wakes told from the clocks, for desktops without logind: the boot-time clock runs on
// through a suspend while the monotonic clock stops, so the difference between the
// two grows by the time slept. Polled on a timer on the main thread.
class SuspendClockWatcher final : public SleepWatcher {
 public:
  // Seconds the system has spent suspended since boot.
  using SuspendedSeconds = std::function<double()>;
  static double suspendedSinceBoot();

  // A growth below `threshold` is clock noise, not a sleep.
  explicit SuspendClockWatcher(std::chrono::milliseconds interval = std::chrono::seconds(30),
                               SuspendedSeconds suspended = suspendedSinceBoot,
                               double threshold = 2.0);
  ~SuspendClockWatcher() override;

  // One poll (the timer's duty).
  void poll();

 private:
  QObject context_;
  QTimer* timer_;
  SuspendedSeconds suspended_;
  double threshold_;
  double seen_;
};

}  // namespace oskavel
