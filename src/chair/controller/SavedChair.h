#pragma once

#include <optional>
#include <string>

namespace oskavel {

// One chair the key store knows, as the controller lists it for the Settings window.
struct SavedChair {
  std::string serial;
  std::optional<std::string> name;  // the stored name, default names included
  std::string label;                // the name, or "Oskavel"
  bool connected = false;           // the chair on the current link
  std::optional<std::string> firmware;
  bool operator==(const SavedChair&) const = default;
};

}  // namespace oskavel
