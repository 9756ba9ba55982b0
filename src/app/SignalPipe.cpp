/*
 * Moves a signal out of its handler and into the Qt event loop: the handler writes one byte to a
 * socket pair, and a notifier on the other end calls drain, which passes the number to the
 * callback. The descriptors and the signal list are process-wide, so two objects at once would
 * overwrite each other's. Signals are meant to be blocked first, then the object built, which
 * unblocks them.
 */
#include "app/SignalPipe.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <vector>

namespace oskavel {

namespace {

// Global because a signal handler receives no object pointer; index 0 is read, index 1 written,
// and -1 means not open.
int pipeFds[2] = {-1, -1};
std::vector<int> handledSignals;

// Only async-signal-safe work here: one byte naming the signal.
void forward(int signal) {
  // The interrupted code may be about to look at errno, which write can change.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t ignored = ::write(pipeFds[1], &byte, 1);
  errno = saved;
}

sigset_t setOf(const std::vector<int>& signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) {
    sigaddset(&set, signal);
  }
  return set;
}

const std::vector<int> terminationSignals = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

void SignalPipe::holdTerminationSignals() {
  const sigset_t held = setOf(terminationSignals);
  ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

SignalPipe::SignalPipe(std::function<void(int)> onSignal, std::initializer_list<int> signals)
    : onSignal_(std::move(onSignal)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeFds) != 0) {
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });

  handledSignals.assign(signals.begin(), signals.end());
  if (handledSignals.empty()) {
    handledSignals = terminationSignals;
  }
  struct sigaction action {};
  action.sa_handler = forward;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : handledSignals) {
    ::sigaction(signal, &action, nullptr);
  }
  // Unblocked last: a pending signal is delivered at once and needs the handler and the socket in
  // place.
  const sigset_t handled = setOf(handledSignals);
  ::pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

SignalPipe::~SignalPipe() {
  // Default actions come back before the descriptors close, so the handler no longer runs once its
  // socket is gone.
  for (int signal : handledSignals) {
    ::signal(signal, SIG_DFL);
  }
  notifier_.reset();
  for (int& fd : pipeFds) {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }
}

void SignalPipe::drain() {
  unsigned char byte;
  // The socket is non-blocking, so read fails when it is empty and ends the loop; SIGTERM, 15 on
  // Linux, arrives as byte 15.
  while (::read(pipeFds[0], &byte, 1) == 1) {
    if (onSignal_) {
      onSignal_(byte);
    }
  }
}

}  // namespace oskavel
