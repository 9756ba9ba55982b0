#include "chair/link/PeriodicDeadline.h"

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "chair/link/WakeFlag.h"

namespace oskavel {

namespace {

constexpr long nsPerSecond = 1'000'000'000L;

int64_t toNs(const timespec& t) {
  return int64_t{t.tv_sec} * nsPerSecond + t.tv_nsec;
}

timespec fromNs(int64_t ns) {
  return timespec{static_cast<time_t>(ns / nsPerSecond), static_cast<long>(ns % nsPerSecond)};
}

int64_t nowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return toNs(now);
}

}  // namespace

PeriodicDeadline::PeriodicDeadline(double periodSeconds)
    : periodNs_(static_cast<long>(periodSeconds * nsPerSecond)) {
  ::clock_gettime(CLOCK_MONOTONIC, &next_);
}

void PeriodicDeadline::advance() {
  int64_t now = nowNs();
  int64_t next = toNs(next_) + periodNs_;
  // With a 10 ms period and a new deadline of 110 ms, waking at 115 ms keeps 110; at 125 ms it is
  // 15 ms late, so counting restarts at 125.
  if (now - next > periodNs_) {
    next = now;  // a stall: do not burst to make up for it
  }
  next_ = fromNs(next);
}

void PeriodicDeadline::sleepUntilNext() {
  if (!pending_) {
    advance();
  }
  pending_ = false;
  // The time is absolute, so repeating the call after a signal does not lengthen the sleep.
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next_, nullptr) == EINTR) {
  }
}

bool PeriodicDeadline::sleepUntilNext(WakeFlag& wake) {
  if (!pending_) {
    advance();
    pending_ = true;
  }
  // The steady clock is CLOCK_MONOTONIC, so the deadline carries over as it is.
  WakeFlag::Clock::time_point deadline{std::chrono::nanoseconds(toNs(next_))};
  if (wake.waitUntil(deadline)) {
    return false;
  }
  pending_ = false;
  return true;
}

void PeriodicDeadline::restart() {
  next_ = fromNs(nowNs());
  pending_ = false;
}

int64_t PeriodicDeadline::upcomingNs() const {
  return pending_ ? toNs(next_) : toNs(next_) + periodNs_;
}

double monotonicSeconds() {
  return static_cast<double>(nowNs()) / nsPerSecond;
}

int64_t monotonicNs() {
  return nowNs();
}

}  // namespace oskavel
