#include "settings/FramePace.h"

#include <algorithm>
#include <cmath>

namespace oskavel {

void FramePace::start(double now) {
  origin_ = now;
  frame_ = 0;
}

int FramePace::millisecondsToNext(double now) {
  // The timer fires at or after the frame it waited for; a hair early still counts
  // as that frame, not the one before.
  constexpr double early = 1e-4;
  const auto reached = static_cast<long long>(std::floor((now - origin_ + early) / period_));
  frame_ = std::max(frame_ + 1, reached + 1);
  const double wait = origin_ + static_cast<double>(frame_) * period_ - now;
  return std::max(1, static_cast<int>(std::ceil(wait * 1000 - 1e-6)));
}

}  // namespace oskavel
