#include "activity/PairedDevice.h"

namespace oskavel {

void to_json(Json& json, const PairedDevice& d) {
  json = Json::object();
  json["id"] = d.id;
  json["name"] = d.name;
  json["tokenHash"] = d.tokenHash;
  json["pairedAt"] = d.pairedAt.secondsSince1970;
  JsonFields::putOptional(json, "lastSync", d.lastSync);
}

void from_json(const Json& json, PairedDevice& d) {
  JsonFields::object(json);
  d.id = JsonFields::text(json, "id");
  d.name = JsonFields::text(json, "name");
  d.tokenHash = JsonFields::text(json, "tokenHash");
  d.pairedAt = JsonFields::date(json, "pairedAt");
  d.lastSync = JsonFields::optionalDate(json, "lastSync");
}

}  // namespace oskavel
