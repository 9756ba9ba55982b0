#include "account/FriendRequest.h"

#include "account/AccountJson.h"

namespace oskavel {

void to_json(nlohmann::json& json, const FriendRequest& request) {
  json = {{"user_id", request.userId}, {"display_name", request.displayName}, {"hue", request.hue}};
}

void from_json(const nlohmann::json& json, FriendRequest& request) {
  using namespace accountjson;
  request = FriendRequest{text(json, "user_id"), text(json, "display_name"), integer(json, "hue")};
}

}  // namespace oskavel
