#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Keychain.h"

namespace oskavel {

// The passwords of the Wi-Fi networks the chair was set up on, one secret-store item
// per network, so the Wi-Fi tab can offer the networks used before. Keeps no state
// besides the store; every failure reads as "nothing saved".
class SavedNetworks {
 public:
  static constexpr const char* service = "Oskavel Wi-Fi";

  explicit SavedNetworks(Keychain& keychain) : keychain_(keychain) {}

  // The saved password of the network; none when there is none, the store fails, or
  // the saved bytes are not UTF-8 text.
  std::optional<std::string> password(const std::string& network) const;
  // Every saved network's name, in ascending plain text order (upper case before
  // lower case); empty on any failure.
  std::vector<std::string> names() const;
  // Saves the password for the network, replacing a saved one in a single step, so
  // a save that fails keeps the password that was there. True when it was saved.
  bool save(const std::string& password, const std::string& network);
  // Deletes the network's saved password, if any.
  void forget(const std::string& network);

  // The item's label: "Oskavel Wi-Fi: " and the network name.
  static std::string label(const std::string& network);

 private:
  Keychain& keychain_;
};

}  // namespace oskavel
