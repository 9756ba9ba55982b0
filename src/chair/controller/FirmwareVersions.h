#pragma once

#include <map>
#include <optional>
#include <string>

namespace oskavel {

class Defaults;

// The firmware version of every chair ever identified, kept in the preference
// "firmwareBySerial" by upper-case serial. A value of another kind reads as empty.
class FirmwareVersions {
 public:
  // Reads the preference once.
  explicit FirmwareVersions(const Defaults& defaults);
  std::optional<std::string> of(const std::string& serial) const;

  // Writes the chair's version, only when it changed.
  static void save(Defaults& defaults, const std::string& version, const std::string& serial);

 private:
  std::map<std::string, std::string> bySerial_;
};

}  // namespace oskavel
