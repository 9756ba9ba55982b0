#pragma once

#include <cstdint>

namespace oskavel {

// Progress toward the day's movement goal; each 30 minutes of movement completes one
// level and the bar starts over at its head start.
struct DailyGoal {
  static constexpr double goalMinutes = 30;
  static constexpr double headStart = 0.2;

  int64_t level = 1;      // the goal now being worked on, from 1
  double fraction = 0.2;  // shown on the goal bar, 0.2 to 1
  double remaining = 0;   // seconds of movement still needed for this level

  explicit DailyGoal(double moving, double goalMinutes = DailyGoal::goalMinutes);

  int64_t reachedGoals() const { return level - 1; }
  bool showsRemaining() const { return fraction >= 0.6; }

  friend bool operator==(const DailyGoal&, const DailyGoal&) = default;
};

}  // namespace oskavel
