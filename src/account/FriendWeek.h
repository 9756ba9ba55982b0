#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace oskavel {

// One row of the week's comparison with friends, the user's own row included.
// The counts are none for a friend who does not share activity.
struct FriendWeek {
  std::string userId;
  std::string displayName;
  int64_t hue = 0;
  std::optional<std::string> avatarUrl;
  bool isMe = false;
  std::optional<int64_t> seatedMinutes;
  std::optional<int64_t> activeMinutes;
  std::optional<int64_t> steps;
  std::optional<int64_t> daysActive;

  const std::string& id() const { return userId; }
  bool operator==(const FriendWeek&) const = default;
};

void to_json(nlohmann::json& json, const FriendWeek& week);
void from_json(const nlohmann::json& json, FriendWeek& week);

}  // namespace oskavel
