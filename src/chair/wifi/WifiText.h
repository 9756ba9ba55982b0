#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace oskavel {

// The texts of the chair's Wi-Fi set-up: the check of a network name and password,
// what is read out of the chair's answers, and the user messages.
struct WifiText {
  // A user message when the pair cannot be sent to the chair, none when it can.
  // Lengths count UTF-8 bytes. Besides commas, quotation marks and line ends, any
  // control character is refused: both texts go into one command line, and a
  // network name can come from any access point nearby.
  static std::optional<std::string> wifiProblem(std::string_view ssid, std::string_view password);

  // The first IPv4 address in the text (four numbers of 1 to 3 digits, each at most
  // 255, between word boundaries); none when there is none or it is 0.0.0.0.
  static std::optional<std::string> ipv4(std::string_view text);
  // The signal strength after the line's last "=", as a signed decimal number.
  static std::optional<int> rssi(std::string_view line);
  // What an error answer reports: the last non-empty piece between "=" signs, "?"
  // when there is none.
  static std::string errorDetail(std::string_view line);
  // A chair's line as it may be logged or copied: carriage returns removed, line
  // feeds shown as " ⏎ ", every other control character dropped.
  static std::string chairLine(std::string_view line);
  // Every occurrence of the password replaced by six bullets (nothing for an empty one).
  static std::string masked(std::string line, std::string_view password);

  // User messages.
  static std::string noAnswer(const std::string& stepName);
  static std::string moduleError(const std::string& detail);
  static std::string didNotJoin(const std::optional<std::string>& ssid);
  static constexpr const char* plugInUSB = "Plug in Oskavel's USB cable to set up or check Wi-Fi.";
  static constexpr const char* needsKeys = "Oskavel needs its keys before Wi-Fi can be set up.";
  static constexpr const char* didNotSay =
      "Oskavel didn't say whether it's on the network. Unplug it and plug it back in, then "
      "choose Check Wi-Fi.";
  static constexpr const char* disconnected =
      "Oskavel was disconnected before Wi-Fi was finished. Try again.";
};

}  // namespace oskavel
