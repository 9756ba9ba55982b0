#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oskavel {

// XTest keys and buttons stay down when the process that pressed them dies without
// releasing them (uinput needs no such care: the kernel releases what a closed
// device held). The guard is a small process of its own with its own connection to
// the display: the poster tells it of every press and release over a socket, and
// when the socket closes, because the poster is gone or its process died by any
// cause, SIGKILL included, the guard releases what is still down and exits.
class XTestGuard {
 public:
  // The command line that starts a guard: `path arguments... displayName`, which
  // must end up in runXTestGuard(displayName) with the socket on descriptor 0.
  struct Program {
    std::string path;
    std::vector<std::string> arguments;
  };
  // The argument with which the application runs as a guard.
  static constexpr const char* commandFlag = "--xtest-guard";
  // The application itself (even when its file has been replaced since it started).
  static Program application() { return {"/proc/self/exe", {commandFlag}}; }

  // None when the guard cannot be started.
  static std::unique_ptr<XTestGuard> start(const Program& program, const std::string& displayName);
  // Closes the socket and waits a moment for the guard to finish.
  ~XTestGuard();
  XTestGuard(const XTestGuard&) = delete;
  XTestGuard& operator=(const XTestGuard&) = delete;

  // Tell the guard before a press is posted and after a release was, so that it
  // knows of everything that may be down. X keycodes; X button numbers.
  void key(unsigned keycode, bool down);
  void button(unsigned button, bool down);

  // One message on the socket.
  struct Message {
    uint8_t kind;  // 'k' key, 'b' button
    uint8_t down;  // 1 pressed, 0 released
    uint16_t code;
  };

 private:
  XTestGuard(pid_t pid, int socket) : pid_(pid), socket_(socket) {}
  void send(Message message);

  pid_t pid_;
  int socket_;
};

// The guard's side, for the program that XTestGuard::start runs: reads the socket on
// descriptor 0 until it closes, then releases on `displayName` every key and button
// that is still down. Returns the process's exit status.
int runXTestGuard(const std::string& displayName);

}  // namespace oskavel
