#include "chair/wifi/SavedNetworks.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "chair/protocol/Utf8Text.h"

namespace oskavel {
namespace {

// Valid UTF-8 is exactly what decoding leaves unchanged.
bool isUtf8(const std::string& text) {
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return Utf8Text::decode(bytes) == text;
}

}  // namespace

std::string SavedNetworks::label(const std::string& network) {
  return std::string("Oskavel Wi-Fi: ") + network;
}

std::optional<std::string> SavedNetworks::password(const std::string& network) const {
  auto found = keychain_.find(service, network);
  if (found.status != KeychainStatus::ok || !isUtf8(found.value)) {
    return std::nullopt;
  }
  return found.value;
}

std::vector<std::string> SavedNetworks::names() const {
  auto listed = keychain_.accounts(service);
  if (listed.status != KeychainStatus::ok) {
    return {};
  }
  std::vector<std::string> names;
  for (auto& name : listed.value) {
    if (isUtf8(name)) {
      names.push_back(std::move(name));
    }
  }
  // Byte order of UTF-8 is code point order: the plain text comparison.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool SavedNetworks::save(const std::string& password, const std::string& network) {
  // Replacing in place, never forgetting first: a failed save keeps the old password.
  KeychainStatus status = keychain_.update(service, network, password);
  if (status == KeychainStatus::notFound) {
    status = keychain_.add(service, network, password, label(network), "");
    if (status == KeychainStatus::duplicate) {  // added by someone else meanwhile
      status = keychain_.update(service, network, password);
    }
  }
  return status == KeychainStatus::ok;
}

void SavedNetworks::forget(const std::string& network) {
  keychain_.remove(service, network);
}

}  // namespace oskavel
