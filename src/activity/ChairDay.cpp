#include "activity/ChairDay.h"

namespace oskavel {

void to_json(Json& json, const ChairDay& d) {
  json = Json::object();
  json["day"] = d.day;
  json["date"] = d.date.secondsSince1970;
  json["connected"] = d.connected;
  json["moving"] = d.moving;
  json["game"] = d.game;
  json["steps"] = d.steps;
  json["meters"] = d.meters;
  json["sessions"] = d.sessions;
}

void from_json(const Json& json, ChairDay& d) {
  JsonFields::object(json);
  d.day = JsonFields::text(json, "day");
  d.date = JsonFields::date(json, "date");
  d.connected = JsonFields::number(json, "connected");
  d.moving = JsonFields::number(json, "moving");
  d.game = JsonFields::number(json, "game");
  d.steps = JsonFields::integer(json, "steps");
  d.meters = JsonFields::number(json, "meters");
  d.sessions = JsonFields::integer(json, "sessions");
}

}  // namespace oskavel
