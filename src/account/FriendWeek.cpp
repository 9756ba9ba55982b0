/*
 * Converts a comparison row to and from JSON; an optional value that is none is left out instead
 * of written as null.
 */
#include "account/FriendWeek.h"

#include "base/StrictJson.h"

namespace oskavel {

namespace {

template <class T>
void putOptional(nlohmann::json& json, const char* key, const std::optional<T>& value) {
  // A count of 0 is a value and is written; only none is skipped, so the two stay apart.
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
  // The readers follow the struct's field order, with avatar_url before is_me. The four counts
  // share one type, so swapping two of them would still compile and mix up the numbers.
  week = FriendWeek{StrictJson::text(json, "user_id"),
                    StrictJson::text(json, "display_name"),
                    StrictJson::integer(json, "hue"),
                    StrictJson::optionalText(json, "avatar_url"),
                    StrictJson::boolean(json, "is_me"),
                    StrictJson::optionalInteger(json, "seated_minutes"),
                    StrictJson::optionalInteger(json, "active_minutes"),
                    StrictJson::optionalInteger(json, "steps"),
                    StrictJson::optionalInteger(json, "days_active")};
}

}  // namespace oskavel
