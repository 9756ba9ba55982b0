#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/Bytes.h"

namespace oskavel {

// A chair's pair of AES-128 keys as hex text: KEY1 ciphers frames and commands,
// KEY2 computes their authentication code and the identity signature.
struct OskavelKeys {
  std::string key1;
  std::string key2;

  // The first 16 bytes of the hex-decoded key; none when the text holds fewer than
  // 32 hex digits or an odd number of them. A present value is always 16 bytes.
  std::optional<Bytes> k1() const { return keyBytes(key1); }
  std::optional<Bytes> k2() const { return keyBytes(key2); }

  static std::optional<Bytes> keyBytes(const std::string& text);

  bool operator==(const OskavelKeys&) const = default;
};

// The key file's form: {"key1": "...", "key2": "..."}, both required; other members
// are ignored.
void to_json(nlohmann::json& json, const OskavelKeys& keys);
void from_json(const nlohmann::json& json, OskavelKeys& keys);

}  // namespace oskavel
