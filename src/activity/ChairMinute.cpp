#include "activity/ChairMinute.h"

namespace oskavel {

void to_json(Json& json, const ChairMinute& m) {
  json = Json::object();
  json["minute"] = m.minute;
  json["connected"] = m.connected;
  json["active"] = m.active;
  json["game"] = m.game;
  json["steps"] = m.steps;
  JsonFields::putOptional(json, "meters", m.meters);
  json["rev"] = m.rev;
}

void from_json(const Json& json, ChairMinute& m) {
  JsonFields::object(json);
  m.minute = JsonFields::integer(json, "minute");
  m.connected = JsonFields::number(json, "connected");
  m.active = JsonFields::number(json, "active");
  m.game = JsonFields::number(json, "game");
  m.steps = JsonFields::integer(json, "steps");
  m.meters = JsonFields::optionalNumber(json, "meters");
  m.rev = JsonFields::integer(json, "rev");
}

}  // namespace oskavel
