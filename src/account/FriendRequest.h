#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace oskavel {

// A friend request waiting for the user's answer; every key is required.
struct FriendRequest {
  std::string userId;
  std::string displayName;
  int64_t hue = 0;

  const std::string& id() const { return userId; }
  bool operator==(const FriendRequest&) const = default;
};

void to_json(nlohmann::json& json, const FriendRequest& request);
void from_json(const nlohmann::json& json, FriendRequest& request);

}  // namespace oskavel
