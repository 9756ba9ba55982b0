#pragma once

#include <cstdint>
#include <optional>

#include "activity/ChairMinute.h"

namespace oskavel {

// A minute with every figure given, for tables of cases.
inline ChairMinute minuteWith(int64_t number, double connected, double active, double game,
                              int64_t steps, std::optional<double> meters, int64_t rev) {
  ChairMinute minute(number);
  minute.connected = connected;
  minute.active = active;
  minute.game = game;
  minute.steps = steps;
  minute.meters = meters;
  minute.rev = rev;
  return minute;
}

}  // namespace oskavel
