#include "chair/protocol/OskavelKeys.h"

#include "base/Hex.h"

namespace oskavel {

std::optional<Bytes> OskavelKeys::keyBytes(const std::string& text) {
  auto bytes = Hex::bytes(text);
  if (!bytes) {
    return std::nullopt;
  }
  bytes->resize(16);
  return bytes;
}

void to_json(nlohmann::json& json, const OskavelKeys& keys) {
  json = nlohmann::json{{"key1", keys.key1}, {"key2", keys.key2}};
}

void from_json(const nlohmann::json& json, OskavelKeys& keys) {
  // at() and get<std::string>() throw for a missing member or one of another kind,
  // which makes the whole value unreadable.
  keys.key1 = json.at("key1").get<std::string>();
  keys.key2 = json.at("key2").get<std::string>();
}

}  // namespace oskavel
