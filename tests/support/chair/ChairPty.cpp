/*
 * Carries bytes between a ChairEmulator and a pseudo-terminal whose other end the controller
 * opens. The constructor sets up both descriptors, and each pump() reads, advances the chair, then
 * writes. unplug() closes both, after which pump() does nothing and returns 0.
 */
#include "support/chair/ChairPty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace oskavel {

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

ChairPty::ChairPty(ChairEmulator& chair) : chair_(chair) {
  // Non-blocking, so the loops in pump() end instead of waiting when there is nothing to read or
  // no room to write.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) {
    fail("posix_openpt");
  }
  char name[128];
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
      ::ptsname_r(master_, name, sizeof name) != 0) {
    // close() may overwrite errno, which fail() reads for the exception.
    const int saved = errno;
    ::close(master_);
    errno = saved;
    fail("pseudo-terminal set-up");
  }
  path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios attributes{};
  if (slave_ < 0 || ::tcgetattr(slave_, &attributes) != 0) {
    const int saved = errno;
    // The destructor does not run when a constructor throws, so the descriptors are closed here.
    unplug();
    errno = saved;
    fail("pseudo-terminal attributes");
  }
  ::cfmakeraw(&attributes);
  ::tcsetattr(slave_, TCSANOW, &attributes);
}

ChairPty::~ChairPty() {
  unplug();
}

void ChairPty::unplug() {
  if (slave_ >= 0) {
    ::close(slave_);
    slave_ = -1;
  }
  if (master_ >= 0) {
    ::close(master_);
    master_ = -1;
  }
}

size_t ChairPty::pump(double now) {
  if (master_ < 0) {
    return 0;
  }
  size_t received = 0;
  uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      break;  // EAGAIN: nothing more written; EIO: the computer's side is closed
    }
    chair_.receive(std::span(buffer, static_cast<size_t>(n)));
    received += static_cast<size_t>(n);
  }
  // Comes after the reads, so answers and mode changes from this pump's commands precede the
  // frames now due.
  chair_.advanceTo(now);
  const Bytes output = chair_.takeOutput();
  pending_.insert(pending_.end(), output.begin(), output.end());
  while (!pending_.empty()) {
    const ssize_t n = ::write(master_, pending_.data(), pending_.size());
    if (n <= 0) {
      break;  // the terminal is full; the rest goes out on the next pump
    }
    pending_.erase(pending_.begin(), pending_.begin() + n);
  }
  return received;
}

}  // namespace oskavel
