#include "chair/link/PeriodicDeadline.h"

#include <cerrno>
#include <cstdint>

namespace oskavel {

namespace {

constexpr long nsPerSecond = 1'000'000'000L;

int64_t toNs(const timespec& t) {
  return int64_t{t.tv_sec} * nsPerSecond + t.tv_nsec;
}

timespec fromNs(int64_t ns) {
  return timespec{static_cast<time_t>(ns / nsPerSecond), static_cast<long>(ns % nsPerSecond)};
}

}  // namespace

PeriodicDeadline::PeriodicDeadline(double periodSeconds)
    : periodNs_(static_cast<long>(periodSeconds * nsPerSecond)) {
  ::clock_gettime(CLOCK_MONOTONIC, &next_);
}

void PeriodicDeadline::sleepUntilNext() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t next = toNs(next_) + periodNs_;
  if (toNs(now) - next > periodNs_) {
    next = toNs(now);  // a stall: do not burst to make up for it
  }
  next_ = fromNs(next);
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next_, nullptr) == EINTR) {
  }
}

double monotonicSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(toNs(now)) / nsPerSecond;
}

}  // namespace oskavel
