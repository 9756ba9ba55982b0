#include "account/AccountProfile.h"

#include "account/AccountJson.h"

namespace oskavel {

void to_json(nlohmann::json& json, const AccountProfile& profile) {
  json = {{"id", profile.id},
          {"display_name", profile.displayName},
          {"hue", profile.hue},
          {"friend_code", profile.friendCode},
          {"share_activity", profile.shareActivity}};
}

void from_json(const nlohmann::json& json, AccountProfile& profile) {
  using namespace accountjson;
  profile = AccountProfile{text(json, "id"), text(json, "display_name"), integer(json, "hue"),
                           text(json, "friend_code"), boolean(json, "share_activity")};
}

}  // namespace oskavel
