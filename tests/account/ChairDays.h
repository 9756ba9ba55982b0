#pragma once

#include <cstdint>
#include <string>

#include "activity/ChairDay.h"

namespace oskavel {

// A day of the activity log with the figures the daily upload reads.
inline ChairDay chairDay(std::string day, double connected, double moving, int64_t steps,
                         int64_t sessions) {
  ChairDay result;
  result.day = std::move(day);
  result.connected = connected;
  result.moving = moving;
  result.steps = steps;
  result.sessions = sessions;
  return result;
}

}  // namespace oskavel
