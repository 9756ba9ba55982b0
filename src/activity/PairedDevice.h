#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "activity/SyncWire.h"
#include "base/Date.h"

namespace oskavel {

// One paired phone as "paired.json" keeps it: the hash of its token, never the token.
struct PairedDevice {
  std::string id;         // the phone's deviceID
  std::string name;       // its device name, "iPhone" when it sent none
  std::string tokenHash;  // SHA-256 of the token's UTF-8 bytes, 64 lower-case hex digits
  Date pairedAt;
  std::optional<Date> lastSync;

  friend bool operator==(const PairedDevice&, const PairedDevice&) = default;

  // Longest name kept, in characters.
  static constexpr size_t maxNameLength = 64;
  static constexpr const char* defaultName = "iPhone";
  // The name a phone sent, as it may be shown and stored: without control and
  // direction-changing characters or invalid bytes, trimmed, at most `maxNameLength`
  // characters; `defaultName` when nothing printable is left.
  static std::string cleanName(std::string_view sent);
};

void to_json(Json& json, const PairedDevice& device);
void from_json(const Json& json, PairedDevice& device);

}  // namespace oskavel
