#pragma once

#include <optional>
#include <string>

namespace oskavel {

// What the chair last reported of its Wi-Fi.
struct WifiChairStatus {
  std::optional<std::string> ip;  // its address
  std::optional<int> rssi;        // signal strength in dBm
  double at = 0;                  // when, on the controller's clock (seconds)

  bool operator==(const WifiChairStatus&) const = default;
};

}  // namespace oskavel
