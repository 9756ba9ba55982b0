/*
 * Works out a session's totals from its minutes and codes the session as JSON. No total is stored:
 * each call walks the minute list again, so the sums cannot drift from the minutes, but every call
 * costs one pass. Minutes are coded by their own JSON functions.
 */
#include "activity/ChairSession.h"

#include <cmath>

namespace oskavel {

double ChairSession::connected() const {
  double sum = 0;
  for (const auto& m : minutes) {
    sum += m.connected;
  }
  return sum;
}

double ChairSession::active() const {
  double sum = 0;
  for (const auto& m : minutes) {
    sum += m.active;
  }
  return sum;
}

double ChairSession::game() const {
  double sum = 0;
  for (const auto& m : minutes) {
    sum += m.game;
  }
  return sum;
}

int64_t ChairSession::steps() const {
  int64_t sum = 0;
  for (const auto& m : minutes) {
    sum += m.steps;
  }
  return sum;
}

// A minute without metres adds 0, so a total of 0 does not tell whether any distance was measured.
double ChairSession::meters() const {
  double sum = 0;
  for (const auto& m : minutes) {
    sum += m.meters.value_or(0);
  }
  return sum;
}

// Checks the floating-point values only, since the integer fields cannot hold NaN or infinity.
// Missing metres pass as 0.
bool ChairSession::isFinite() const {
  if (!std::isfinite(start.secondsSince1970) || !std::isfinite(end.secondsSince1970)) {
    return false;
  }
  for (const auto& m : minutes) {
    if (!std::isfinite(m.connected) || !std::isfinite(m.active) || !std::isfinite(m.game) ||
        !std::isfinite(m.meters.value_or(0))) {
      return false;
    }
  }
  return true;
}

void to_json(Json& json, const ChairSession& s) {
  json = Json::object();
  json["id"] = s.id;
  SyncWire::putOptional(json, "serial", s.serial);
  json["start"] = s.start.secondsSince1970;
  json["end"] = s.end.secondsSince1970;
  json["minutes"] = s.minutes;
  json["estimator"] = s.estimator;
  json["seq"] = s.seq;
}

// Fields are assigned one after another, so an exception part-way leaves the target partly
// overwritten; use the result only after a normal return.
void from_json(const Json& json, ChairSession& s) {
  StrictJson::object(json);
  s.id = StrictJson::text(json, "id");
  s.serial = StrictJson::optionalText(json, "serial");
  s.start = SyncWire::date(json, "start");
  s.end = SyncWire::date(json, "end");
  const Json& minutes = StrictJson::array(json, "minutes");
  // The target may already hold minutes, and without the clear the new ones would be appended to
  // them.
  s.minutes.clear();
  s.minutes.reserve(minutes.size());
  for (const auto& minute : minutes) {
    s.minutes.push_back(minute.get<ChairMinute>());
  }
  s.estimator = StrictJson::text(json, "estimator");
  s.seq = StrictJson::integer(json, "seq");
}

}  // namespace oskavel
