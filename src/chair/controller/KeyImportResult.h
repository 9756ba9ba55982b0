#pragma once

#include <optional>
#include <string>

namespace oskavel {

// What became of a key pair handed to the controller: pasted, picked from a file or
// fetched from the key server.
struct KeyImportResult {
  enum class Kind { verified, savedUnverified, mismatch, failed, noSerial };
  Kind kind = Kind::noSerial;
  std::string serial;                  // verified, savedUnverified, mismatch
  std::optional<bool> key1OK, key2OK;  // mismatch: none when not checked
  std::string message;                 // failed

  static KeyImportResult verified(std::string serial) {
    return {Kind::verified, serial, {}, {}, {}};
  }
  static KeyImportResult savedUnverified(std::string serial) {
    return {Kind::savedUnverified, serial, {}, {}, {}};
  }
  static KeyImportResult mismatch(std::string serial, std::optional<bool> key1OK,
                                  std::optional<bool> key2OK) {
    return {Kind::mismatch, serial, key1OK, key2OK, {}};
  }
  static KeyImportResult failed(std::string message) { return {Kind::failed, {}, {}, {}, message}; }
  static KeyImportResult noSerial() { return {}; }
  bool operator==(const KeyImportResult&) const = default;
};

}  // namespace oskavel
