#pragma once

#include <functional>
#include <optional>
#include <string>

namespace oskavel {

// Which network interfaces are Wi-Fi ones and which network each has joined. Linux
// asks no permission to read a network's name. A read never waits on another process:
// it answers from what is known, and `onChange` tells when that has changed.
class WifiInfo {
 public:
  struct Wireless {
    // The joined network's name (SSID); none when not associated, or when the name
    // cannot be read or is not text.
    std::optional<std::string> networkName;
    bool operator==(const Wireless&) const = default;
  };

  virtual ~WifiInfo() = default;
  // None when the interface is not a Wi-Fi interface, or is not known.
  virtual std::optional<Wireless> wireless(const std::string& interface) = 0;

  // Run on the reading thread when a read may now give another answer than before.
  std::function<void()> onChange;
};

}  // namespace oskavel
