/*
 * Maps a profile to and from the snake-case keys of its row.
 */
#include "account/AccountProfile.h"

#include "base/StrictJson.h"

namespace oskavel {

void to_json(nlohmann::json& json, const AccountProfile& profile) {
  json = {{"id", profile.id},
          {"display_name", profile.displayName},
          {"hue", profile.hue},
          {"friend_code", profile.friendCode},
          {"share_activity", profile.shareActivity}};
}

void from_json(const nlohmann::json& json, AccountProfile& profile) {
  // The new profile is complete before it is assigned, so a reader that throws leaves the old one
  // as it was.
  profile = AccountProfile{StrictJson::text(json, "id"), StrictJson::text(json, "display_name"),
                           StrictJson::integer(json, "hue"), StrictJson::text(json, "friend_code"),
                           StrictJson::boolean(json, "share_activity")};
}

}  // namespace oskavel
