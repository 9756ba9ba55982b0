/*
 * Runs a dbus-daemon for the object's lifetime. The constructor forks it with descriptor 3 as a
 * pipe, reads the bus address from there up to the newline, and stores pid and address together
 * only on success. The destructor ends the daemon and waits for it.
 */
#include "support/dbus/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace oskavel {

PrivateBus::PrivateBus() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  if (pid == 0) {
    ::dup2(fds[1], 3);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
             "--print-address=3", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string address;
  pollfd waiting{fds[0], POLLIN, 0};
  while (::poll(&waiting, 1, 10000) > 0) {
    char c;
    ssize_t n = ::read(fds[0], &c, 1);
    // End of file ends the loop too, as when the program is not found and the child exits with
    // 127.
    if (n <= 0 || c == '\n') {
      break;
    }
    address += c;
  }
  ::close(fds[0]);
  // Without an address the bus is of no use, so the child is killed and reaped before returning.
  if (address.empty()) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  address_ = address;
}

PrivateBus::~PrivateBus() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

}  // namespace oskavel
