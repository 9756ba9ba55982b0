#include "chair/link/WakeSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace oskavel {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void WakeSignal::raise() {
  if (fd_ < 0) {
    return;
  }
  // The counter only grows, and nobody reads it, so the descriptor stays readable.
  uint64_t one = 1;
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool WakeSignal::isRaised() const {
  return isRaisedNow();
}

bool WakeSignal::waitFor(double seconds, int otherFd) const {
  if (fd_ < 0 && otherFd < 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(seconds, 0.0)));
    return false;
  }
  const std::vector<bool> readable = waitForAny(seconds, {otherFd});
  return readable[0] || isRaisedNow();
}

std::vector<bool> WakeSignal::waitForAny(std::optional<double> seconds,
                                         const std::vector<int>& others) const {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> deadline;
  if (seconds) {
    deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(std::max(*seconds, 0.0)));
  }
  std::vector<pollfd> fds;
  std::vector<size_t> positions;  // of each polled descriptor in `others`
  if (fd_ >= 0) {
    fds.push_back(pollfd{fd_, POLLIN, 0});
  }
  for (size_t i = 0; i < others.size(); ++i) {
    if (others[i] >= 0) {
      fds.push_back(pollfd{others[i], POLLIN, 0});
      positions.push_back(i);
    }
  }
  std::vector<bool> readable(others.size(), false);
  const size_t first = fd_ >= 0 ? 1 : 0;
  while (true) {
    // The whole time left, to the nanosecond: a wait cut to whole milliseconds would
    // end up to one early, and a loop paced by it would run fast.
    timespec timeout{};
    if (deadline) {
      auto left =
          std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now()),
                   std::chrono::nanoseconds(0));
      timeout = {static_cast<time_t>(left.count() / 1'000'000'000),
                 static_cast<long>(left.count() % 1'000'000'000)};
    }
    int n = ::ppoll(fds.data(), fds.size(), deadline ? &timeout : nullptr, nullptr);
    if (n > 0) {
      for (size_t i = first; i < fds.size(); ++i) {
        readable[positions[i - first]] = (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
      }
      return readable;
    }
    if (n == 0 && deadline && Clock::now() >= *deadline) {
      return readable;
    }
    if (n < 0 && errno != EINTR) {
      return readable;
    }
  }
}

bool WakeSignal::isRaisedNow() const {
  if (fd_ < 0) {
    return false;
  }
  pollfd fd{fd_, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0;
}

}  // namespace oskavel
