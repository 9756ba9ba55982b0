/*
 * Keeps Wi-Fi passwords as keychain items under one service, with the network name as the account.
 * Text read back is checked to be UTF-8 before it is handed out. Failed reads come back as no
 * password or an empty list, so callers can't tell them from absent items.
 */
#include "chair/SavedNetworks.h"

#include <algorithm>
#include <cstdint>

namespace oskavel {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<uint8_t>(text[i]);
    size_t length = 0;
    uint32_t lowest = 0;
    uint32_t code = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      // The lead byte gives the sequence length, its own payload bits and the lowest code point
      // that needs that length.
      length = 2;
      lowest = 0x80;
      code = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3;
      lowest = 0x800;
      code = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4;
      lowest = 0x10000;
      code = byte & 0x07;
    } else {
      return false;
    }
    // Checked before the loop below reads the continuation bytes, which would otherwise run past
    // the end.
    if (i + length > text.size()) {
      return false;
    }
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
      code = (code << 6) | (next & 0x3F);
    }
    // The lower bound catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string SavedNetworks::label(const std::string& network) {
  return std::string("Oskavel Wi-Fi: ") + network;
}

std::optional<std::string> SavedNetworks::password(const std::string& network) const {
  auto found = keychain_.find(service, network);
  if (found.status != Keychain::success || !isUtf8(found.value)) {
    return std::nullopt;
  }
  return found.value;
}

std::vector<std::string> SavedNetworks::names() const {
  auto listed = keychain_.accounts(service);
  if (listed.status != Keychain::success) {
    return {};
  }
  std::vector<std::string> names;
  for (auto& name : listed.value) {
    // A name that isn't UTF-8 is skipped without failing the rest of the list.
    if (isUtf8(name)) {
      names.push_back(std::move(name));
    }
  }
  // Byte order of UTF-8 is code point order: the plain text comparison.
  std::sort(names.begin(), names.end());
  // Drops only neighbouring duplicates, so it relies on the sort above.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool SavedNetworks::save(const std::string& password, const std::string& network) {
  // Replacing in place, never forgetting first: a failed save keeps the old password.
  int32_t status = keychain_.update(service, network, password);
  // Only a missing item leads to an add; any other failure is reported as false.
  if (status == Keychain::itemNotFound) {
    status = keychain_.add(service, network, password, label(network), "");
    if (status == Keychain::duplicateItem) {  // added by someone else meanwhile
      status = keychain_.update(service, network, password);
    }
  }
  return status == Keychain::success;
}

void SavedNetworks::forget(const std::string& network) {
  keychain_.remove(service, network);
}

}  // namespace oskavel
