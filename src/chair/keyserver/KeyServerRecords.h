#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "base/StrictJson.h"
#include "chair/protocol/OskavelKeys.h"

namespace oskavel {

// The key server's records. JSON keys are the field names; every field is required
// when a reply is decoded.

// The reply of "v1/challenge".
struct KeyChallenge {
  std::string serial;  // as the server writes it
  std::string nonce;   // hex text; usable only as exactly 32 hex digits
  int64_t expires = 0;
  std::string token;

  bool operator==(const KeyChallenge&) const = default;
};

// The body of "v1/keys": the challenge handed back with the chair's signature.
struct KeyFetchRequest {
  std::string serial;
  std::string nonce;
  int64_t expires = 0;
  std::string token;
  std::string signed_;  // JSON "signed": the chair's signature, 32 lower-case hex digits

  bool operator==(const KeyFetchRequest&) const = default;
};

// The reply of "v1/keys": the chair's pair as hex text.
struct KeyServerKeys {
  std::string serial;
  std::string key1;
  std::string key2;

  OskavelKeys keys() const { return OskavelKeys{key1, key2}; }

  bool operator==(const KeyServerKeys&) const = default;
};

// The body of a refused request.
struct KeyServerError {
  std::string error;    // machine-readable code, such as "unknown_chair"
  std::string message;  // human-readable text

  bool operator==(const KeyServerError&) const = default;
};

inline void to_json(nlohmann::json& j, const KeyChallenge& c) {
  j = {{"serial", c.serial}, {"nonce", c.nonce}, {"expires", c.expires}, {"token", c.token}};
}
inline void from_json(const nlohmann::json& j, KeyChallenge& c) {
  c.serial = StrictJson::text(j, "serial");
  c.nonce = StrictJson::text(j, "nonce");
  c.expires = StrictJson::integer(j, "expires");
  c.token = StrictJson::text(j, "token");
}

inline void to_json(nlohmann::json& j, const KeyFetchRequest& r) {
  j = {{"serial", r.serial},
       {"nonce", r.nonce},
       {"expires", r.expires},
       {"token", r.token},
       {"signed", r.signed_}};
}
inline void from_json(const nlohmann::json& j, KeyFetchRequest& r) {
  r.serial = StrictJson::text(j, "serial");
  r.nonce = StrictJson::text(j, "nonce");
  r.expires = StrictJson::integer(j, "expires");
  r.token = StrictJson::text(j, "token");
  r.signed_ = StrictJson::text(j, "signed");
}

inline void to_json(nlohmann::json& j, const KeyServerKeys& k) {
  j = {{"serial", k.serial}, {"key1", k.key1}, {"key2", k.key2}};
}
inline void from_json(const nlohmann::json& j, KeyServerKeys& k) {
  k.serial = StrictJson::text(j, "serial");
  k.key1 = StrictJson::text(j, "key1");
  k.key2 = StrictJson::text(j, "key2");
}

inline void to_json(nlohmann::json& j, const KeyServerError& e) {
  j = {{"error", e.error}, {"message", e.message}};
}
inline void from_json(const nlohmann::json& j, KeyServerError& e) {
  e.error = StrictJson::text(j, "error");
  e.message = StrictJson::text(j, "message");
}

}  // namespace oskavel
