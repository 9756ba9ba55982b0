#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace oskavel {

// The user's own profile row of the backend; every key is required.
struct AccountProfile {
  std::string id;
  std::string displayName;
  int64_t hue = 0;
  std::string friendCode;
  bool shareActivity = false;

  bool operator==(const AccountProfile&) const = default;
};

void to_json(nlohmann::json& json, const AccountProfile& profile);
void from_json(const nlohmann::json& json, AccountProfile& profile);

}  // namespace oskavel
