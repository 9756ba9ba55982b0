/*
 * Converts a friend request to and from its row, building the new value before assigning it so
 * that a failed read leaves the target unchanged.
 */
#include "account/FriendRequest.h"

#include "base/StrictJson.h"

namespace oskavel {

void to_json(nlohmann::json& json, const FriendRequest& request) {
  json = {{"user_id", request.userId}, {"display_name", request.displayName}, {"hue", request.hue}};
}

void from_json(const nlohmann::json& json, FriendRequest& request) {
  request = FriendRequest{StrictJson::text(json, "user_id"), StrictJson::text(json, "display_name"),
                          StrictJson::integer(json, "hue")};
}

}  // namespace oskavel
