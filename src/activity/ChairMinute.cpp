/*
 * Codes one minute record to a JSON object and back, field by field under the same keys, so a key
 * changed in one function must change in the other.
 */
#include "activity/ChairMinute.h"

namespace oskavel {

void to_json(Json& json, const ChairMinute& m) {
  json = Json::object();
  json["minute"] = m.minute;
  json["connected"] = m.connected;
  json["active"] = m.active;
  json["game"] = m.game;
  json["steps"] = m.steps;
  // The metres take an optional path in both directions, because a minute with nothing counted
  // differs from one that measured 0 metres.
  SyncWire::putOptional(json, "meters", m.meters);
  json["rev"] = m.rev;
}

void from_json(const Json& json, ChairMinute& m) {
  StrictJson::object(json);
  m.minute = StrictJson::integer(json, "minute");
  m.connected = StrictJson::number(json, "connected");
  m.active = StrictJson::number(json, "active");
  m.game = StrictJson::number(json, "game");
  m.steps = StrictJson::integer(json, "steps");
  m.meters = StrictJson::optionalNumber(json, "meters");
  m.rev = StrictJson::integer(json, "rev");
}

}  // namespace oskavel
