#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace oskavel {

// A helper server for a test (Xvfb, dbus-daemon) that announces itself with one line
// on descriptor 3: its display number, its bus address.
struct AnnouncedChild {
  pid_t pid = -1;         // -1 when it could not start or said nothing
  std::string announced;  // the first line it wrote on descriptor 3

  // Starts `command` (looked up on PATH) with descriptor 3 as its announcement pipe
  // and its other output discarded; waits at most ten seconds for the line.
  static AnnouncedChild start(const std::vector<std::string>& command);
  // Ends it with SIGTERM and waits for it.
  void stop();
};

}  // namespace oskavel
