#include "platform/linux/XTestGuard.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

extern char** environ;

namespace oskavel {

namespace {

// A guard that does not finish this soon after its socket closed is ended.
constexpr std::chrono::milliseconds finishTime{1000};

}  // namespace

std::unique_ptr<XTestGuard> XTestGuard::start(const Program& program,
                                              const std::string& displayName) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return nullptr;
  }
  std::vector<std::string> command{program.path};
  command.insert(command.end(), program.arguments.begin(), program.arguments.end());
  command.push_back(displayName);
  std::vector<char*> argv;
  for (std::string& argument : command) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A group of its own: Ctrl+C in the terminal must not end the guard before the
  // application has released its keys.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int failed = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (failed != 0) {
    ::close(ends[0]);
    return nullptr;
  }
  return std::unique_ptr<XTestGuard>(new XTestGuard(pid, ends[0]));
}

XTestGuard::~XTestGuard() {
  // The guard finishes when it reads the end of the stream; its exit closes its end.
  ::shutdown(socket_, SHUT_WR);
  auto deadline = std::chrono::steady_clock::now() + finishTime;
  char ignored[64];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd waiting{socket_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0 ||
        ::read(socket_, ignored, sizeof ignored) <= 0) {
      break;
    }
  }
  ::close(socket_);
  if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void XTestGuard::key(unsigned keycode, bool down) {
  send({'k', static_cast<uint8_t>(down), static_cast<uint16_t>(keycode)});
}

void XTestGuard::button(unsigned button, bool down) {
  send({'b', static_cast<uint8_t>(down), static_cast<uint16_t>(button)});
}

void XTestGuard::send(Message message) {
  // Never a signal, never a wait on the output thread: a guard that is gone or
  // stalled loses the message.
  ::send(socket_, &message, sizeof message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace oskavel
