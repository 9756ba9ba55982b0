#pragma once

#include <string>

namespace oskavel {

// One command of a Wi-Fi script, or a pause (empty command and reply).
struct WifiStep {
  std::string command;    // the line to send, without its line end
  std::string reply;      // text whose presence in an info line answers the command
  double timeout = 0;     // seconds to wait for the answer, or to pause
  bool required = false;  // a time-out or an error answer fails the run
  bool lcsWrite = false;  // the bytes go out with their partial 64-byte block repeated

  bool isPause() const { return command.empty(); }
  bool operator==(const WifiStep&) const = default;
};

}  // namespace oskavel
