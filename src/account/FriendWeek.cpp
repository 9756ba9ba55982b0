#include "account/FriendWeek.h"

#include "account/AccountJson.h"

namespace oskavel {

namespace {

template <class T>
void putOptional(nlohmann::json& json, const char* key, const std::optional<T>& value) {
  if (value) {
    json[key] = *value;
  }
}

}  // namespace

void to_json(nlohmann::json& json, const FriendWeek& week) {
  json = {{"user_id", week.userId},
          {"display_name", week.displayName},
          {"hue", week.hue},
          {"is_me", week.isMe}};
  putOptional(json, "avatar_url", week.avatarUrl);
  putOptional(json, "seated_minutes", week.seatedMinutes);
  putOptional(json, "active_minutes", week.activeMinutes);
  putOptional(json, "steps", week.steps);
  putOptional(json, "days_active", week.daysActive);
}

void from_json(const nlohmann::json& json, FriendWeek& week) {
  using namespace accountjson;
  week = FriendWeek{text(json, "user_id"),
                    text(json, "display_name"),
                    integer(json, "hue"),
                    optionalText(json, "avatar_url"),
                    boolean(json, "is_me"),
                    optionalInteger(json, "seated_minutes"),
                    optionalInteger(json, "active_minutes"),
                    optionalInteger(json, "steps"),
                    optionalInteger(json, "days_active")};
}

}  // namespace oskavel
