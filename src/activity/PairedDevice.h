#pragma once

#include <optional>
#include <string>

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
};

void to_json(Json& json, const PairedDevice& device);
void from_json(const Json& json, PairedDevice& device);

}  // namespace oskavel
