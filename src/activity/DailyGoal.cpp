#include "activity/DailyGoal.h"

#include <algorithm>
#include <cmath>

namespace oskavel {

DailyGoal::DailyGoal(double moving, double minutes) {
  const double goal = minutes * 60;
  const double m = (!std::isfinite(moving) || moving < 0) ? 0 : moving;
  // Far beyond any real day; keeps the level representable.
  const double whole = goal > 0 ? std::min(std::floor(m / goal), 1e12) : 0;
  level = static_cast<int64_t>(whole) + 1;
  const double into = m - whole * goal;
  fraction = headStart + (1 - headStart) * std::min(goal > 0 ? into / goal : 1.0, 1.0);
  remaining = goal - into;
}

}  // namespace oskavel
