#pragma once

#include <cstdint>
#include <optional>

#include "activity/SyncWire.h"
#include "base/Date.h"

namespace oskavel {

// One calendar minute of one session: the seconds connected, active and in games, and
// the steps and metres counted in it.
struct ChairMinute {
  int64_t minute = 0;  // whole minutes since 1970-01-01 00:00 UTC
  double connected = 0;
  double active = 0;
  double game = 0;
  int64_t steps = 0;
  std::optional<double> meters;  // empty until steps or metres are first added
  int64_t rev = 0;               // how often steps or metres were added (phones copy by it)

  ChairMinute() = default;
  explicit ChairMinute(int64_t minuteNumber) : minute(minuteNumber) {}

  Date start() const { return Date{static_cast<double>(minute) * 60}; }
  double moving() const { return active + game; }

  friend bool operator==(const ChairMinute&, const ChairMinute&) = default;
};

void to_json(Json& json, const ChairMinute& minute);
void from_json(const Json& json, ChairMinute& minute);

}  // namespace oskavel
