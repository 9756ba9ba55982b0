/*
 * Finds wakes by comparing two readings of the total time suspended. The constructor takes the
 * first reading, so sleep before it is not reported; the timer then runs poll(), which calls
 * woke() once the growth reaches the threshold.
 */
#include "platform/linux/SuspendClockWatcher.h"

#include <QTimer>
#include <ctime>

namespace oskavel {

namespace {

double seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

double SuspendClockWatcher::suspendedSinceBoot() {
  // The monotonic clock first, so the difference never comes out below zero.
  const double monotonic = seconds(CLOCK_MONOTONIC);
  return seconds(CLOCK_BOOTTIME) - monotonic;
}

SuspendClockWatcher::SuspendClockWatcher(std::chrono::milliseconds interval,
                                         SuspendedSeconds suspended, double threshold)
    : timer_(new QTimer(&context_)),
      suspended_(std::move(suspended)),
      threshold_(threshold),
      seen_(suspended_()) {
  timer_->setInterval(interval);
  QObject::connect(timer_, &QTimer::timeout, &context_, [this] { poll(); });
  timer_->start();
}

SuspendClockWatcher::~SuspendClockWatcher() = default;

void SuspendClockWatcher::poll() {
  const double now = suspended_();
  const double slept = now - seen_;
  // Moves on even when nothing is reported, so small growths never add up: with threshold 2.0,
  // readings of 10.0, 11.5 and 14.0 give 1.5 (ignored), then 2.5 (a wake).
  seen_ = now;
  if (slept >= threshold_) {
    woke();
  }
}

}  // namespace oskavel
