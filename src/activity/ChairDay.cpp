/*
 * Writes a day's totals as a JSON object and reads them back under the same keys, so the two
 * functions have to change together. The date travels as seconds since 1970.
 */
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
  // Members are filled one by one, so a read that throws partway leaves the earlier ones already
  // overwritten.
  StrictJson::object(json);
  d.day = StrictJson::text(json, "day");
  d.date = SyncWire::date(json, "date");
  d.connected = StrictJson::number(json, "connected");
  d.moving = StrictJson::number(json, "moving");
  d.game = StrictJson::number(json, "game");
  d.steps = StrictJson::integer(json, "steps");
  d.meters = StrictJson::number(json, "meters");
  d.sessions = StrictJson::integer(json, "sessions");
}

}  // namespace oskavel
