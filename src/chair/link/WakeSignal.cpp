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
  return waitFor(0);
}

bool WakeSignal::waitFor(double seconds, int otherFd) const {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(std::max(seconds, 0.0)));
  pollfd fds[2];
  nfds_t count = 0;
  for (int fd : {fd_, otherFd}) {
    if (fd >= 0) {
      fds[count++] = pollfd{fd, POLLIN, 0};
    }
  }
  if (count == 0) {
    std::this_thread::sleep_until(deadline);
    return false;
  }
  while (true) {
    // The whole time left, to the nanosecond: a wait cut to whole milliseconds would
    // end up to one early, and a loop paced by it would run fast.
    auto left =
        std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()),
                 std::chrono::nanoseconds(0));
    timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                     static_cast<long>(left.count() % 1'000'000'000)};
    int n = ::ppoll(fds, count, &timeout, nullptr);
    if (n > 0) {
      return true;
    }
    if (n == 0 && Clock::now() >= deadline) {
      return false;
    }
    if (n < 0 && errno != EINTR) {
      return false;
    }
  }
}

}  // namespace oskavel
