/*
 * Codes a paired phone's record to JSON and back under matching keys, with times as seconds since
 * 1970. The last sync takes an optional path both ways, since a phone may not have synced yet.
 */
#include "activity/PairedDevice.h"

namespace oskavel {

void to_json(Json& json, const PairedDevice& d) {
  json = Json::object();
  json["id"] = d.id;
  json["name"] = d.name;
  json["tokenHash"] = d.tokenHash;
  json["pairedAt"] = d.pairedAt.secondsSince1970;
  SyncWire::putOptional(json, "lastSync", d.lastSync);
}

void from_json(const Json& json, PairedDevice& d) {
  StrictJson::object(json);
  d.id = StrictJson::text(json, "id");
  d.name = StrictJson::text(json, "name");
  d.tokenHash = StrictJson::text(json, "tokenHash");
  d.pairedAt = SyncWire::date(json, "pairedAt");
  d.lastSync = SyncWire::optionalDate(json, "lastSync");
}

}  // namespace oskavel
