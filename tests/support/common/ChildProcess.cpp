/*
 * Starts a helper program and reads its one-line announcement through a pipe placed on descriptor
 * 3. The caller gets a pid only once a non-empty line has come; a failure before that returns the
 * default object. A started child must be ended with stop.
 */
#include "support/common/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace oskavel {

AnnouncedChild AnnouncedChild::start(const std::vector<std::string>& command) {
  AnnouncedChild child;
  if (command.empty()) {
    return child;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return child;
  }
  // Built before the fork so the child need not allocate memory. The pointers borrow from
  // `command`, which outlives the exec.
  std::vector<char*> argv;
  for (const auto& argument : command) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return child;
  }
  if (pid == 0) {
    ::dup2(fds[1], 3);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string line;
  pollfd waiting{fds[0], POLLIN, 0};
  // Bounded: a missing program answers at once with end of file.
  while (::poll(&waiting, 1, 10000) > 0) {
    char c;
    if (::read(fds[0], &c, 1) <= 0 || c == '\n') {
      break;
    }
    line += c;
  }
  ::close(fds[0]);
  // Silence counts as a failed start: the child is killed and reaped, so no process or zombie
  // stays behind.
  if (line.empty()) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return child;
  }
  child.pid = pid;
  child.announced = line;
  return child;
}

void AnnouncedChild::stop() {
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    // Makes a second stop do nothing, so it cannot signal a reused pid.
    pid = -1;
  }
}

}  // namespace oskavel
