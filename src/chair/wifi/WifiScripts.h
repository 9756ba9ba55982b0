#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "base/RandomBytes.h"
#include "chair/wifi/WifiPlan.h"
#include "chair/wifi/WifiStep.h"

namespace oskavel {

// The chair's Wi-Fi scripts as data, and how their commands become bytes.
struct WifiScripts {
  // Join the plan's network and send to its host; `turnOnFirst` (the preference
  // "wifiOff") adds the module's turn-on right after command mode.
  static std::vector<WifiStep> setup(const WifiPlan& plan, bool turnOnFirst);
  static std::vector<WifiStep> check();
  static std::vector<WifiStep> turnOff();
  // A 6 s pause, then the check script.
  static std::vector<WifiStep> recheck();
  // A 3 s pause, then the set-up script again.
  static std::vector<WifiStep> secondRound(const WifiPlan& plan, bool turnOnFirst);

  // ">wifi-setClient=" ssid "," password "," host "," port.
  static std::string clientCommand(const WifiPlan& plan);
  // The command as the time-out message names it: "command mode" for ">", else
  // without its ">" and without anything from the first "=" on.
  static std::string stepName(const std::string& command);

  // Whether a chair whose last frame had `format` can be sent commands: "plain" and
  // "ecb" chairs always, others (strong, or no frame yet) with two 16-byte keys.
  static bool canCommand(std::string_view format, const std::optional<Bytes>& k1,
                         const std::optional<Bytes>& k2);
  // The command's bytes for such a chair: the text and a line feed for "plain" and
  // "ecb" chairs; otherwise a command frame under the chair's two keys. None when
  // the chair cannot be sent commands, or when `random` fails to give the frame's IV.
  static std::optional<Bytes> commandBytes(std::string_view command, std::string_view format,
                                           const std::optional<Bytes>& k1,
                                           const std::optional<Bytes>& k2,
                                           const RandomSource& random = RandomSource::system());
  // The chair's module loses the last partial 64-byte block of a long write unless
  // it comes twice: at least 64 bytes and not a multiple of 64 get that block again.
  static Bytes lcsWriteBytes(Bytes bytes);
};

}  // namespace oskavel
