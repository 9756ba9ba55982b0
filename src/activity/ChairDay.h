#pragma once

#include <cstdint>
#include <string>

#include "activity/SyncWire.h"
#include "base/Date.h"

namespace oskavel {

// One calendar day summed from the minutes of the sessions that touch it.
struct ChairDay {
  std::string day;  // day key, "%04d-%02d-%02d" of the local calendar
  Date date;        // the start of the day in the local calendar
  double connected = 0;
  double moving = 0;
  double game = 0;
  int64_t steps = 0;
  double meters = 0;
  int64_t sessions = 0;  // sessions with at least one minute in this day

  bool used() const { return moving >= 60; }

  friend bool operator==(const ChairDay&, const ChairDay&) = default;
};

void to_json(Json& json, const ChairDay& day);
void from_json(const Json& json, ChairDay& day);

}  // namespace oskavel
