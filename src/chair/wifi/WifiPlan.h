#pragma once

#include <cstdint>
#include <string>

namespace oskavel {

// What a chair Wi-Fi set-up joins and where the chair then sends its stream.
struct WifiPlan {
  std::string ssid;      // the network name
  std::string password;  // the network's password
  std::string host;      // this computer's IPv4 address, dotted
  uint16_t port = 3000;  // the UDP port the chair sends to

  bool operator==(const WifiPlan&) const = default;
};

}  // namespace oskavel
