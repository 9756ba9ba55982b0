#pragma once

namespace oskavel {

// The texts of the chair's command line that more than one exchange uses: the
// identify dialogue, the revival of a silent port and the Wi-Fi scripts.
struct ChairCommandLine {
  // Enters command mode; the chair answers with a line holding `enteredReply`.
  static constexpr const char* enter = ">";
  static constexpr const char* enteredReply = "EnterCommandMode";
  // Leaves command mode: the chair streams frames again.
  static constexpr const char* exit = ">exit";
  // Asks for the firmware line.
  static constexpr const char* identify = ">identify";
};

}  // namespace oskavel
