#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/StrictJson.h"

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
  r.stored = StrictJson::integer(j, "stored");
  r.score = StrictJson::optionalNumber(j, "score");
  r.remind = StrictJson::optionalBoolean(j, "remind");
  r.model = StrictJson::optionalText(j, "model");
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
