#pragma once

#include <cstdint>
#include <string>

namespace oskavel {

// The figures of one calendar day of chair activity that the daily upload reads:
// the fields of the activity log's day record that the account shares.
struct UploadDay {
  std::string day;       // "%04d-%02d-%02d", local calendar
  double connected = 0;  // seconds on the chair
  double moving = 0;     // seconds of movement, active plus games
  int64_t steps = 0;
  int64_t sessions = 0;  // sessions with at least one minute in the day

  bool operator==(const UploadDay&) const = default;
};

}  // namespace oskavel
