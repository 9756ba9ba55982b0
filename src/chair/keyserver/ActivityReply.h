#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "chair/keyserver/JsonFields.h"

namespace oskavel {

// The reply of "v1/activity". The key-server client decodes it and hands it on; only
// the usage service reads its fields. A reply without "stored" does not decode.
struct ActivityReply {
  int64_t stored = 0;
  std::optional<double> score;  // the odds that the chair is used today
  std::optional<bool> remind;
  std::optional<std::string> model;

  bool operator==(const ActivityReply&) const = default;
};

inline void from_json(const nlohmann::json& j, ActivityReply& r) {
  using namespace json_fields;
  r.stored = integer(field(j, "stored"));
  r.score = optional(j, "score", json_fields::number);
  r.remind = optional(j, "remind", json_fields::truth);
  r.model = optional(j, "model", json_fields::text);
}

inline void to_json(nlohmann::json& j, const ActivityReply& r) {
  j = {{"stored", r.stored}};
  if (r.score) {
    j["score"] = *r.score;
  }
  if (r.remind) {
    j["remind"] = *r.remind;
  }
  if (r.model) {
    j["model"] = *r.model;
  }
}

}  // namespace oskavel
