#pragma once

#include <map>
#include <optional>

#include "engine/core/Axis.h"

namespace oskavel {

// A One Euro filter per axis for the Settings window's live view: still poses are
// smoothed hard, fast moves follow with little lag.
class AxisSmoother {
 public:
  struct State {
    double value = 0;
    double speed = 0;
    bool operator==(const State&) const = default;
  };

  // Cut-off of the speed estimate, and the cut-off at rest and its rise per degree
  // per second of speed, in hertz.
  static constexpr double speedCutoff = 1;
  static constexpr double minCutoff = 1.2;
  static constexpr double beta = 0.04;

  // The smoothed value of one new sample; an absent sample forgets the axis, so the
  // next one is shown unsmoothed.
  std::optional<double> smooth(std::optional<double> value, Axis axis, double dt);
  const std::map<Axis, State>& states() const { return states_; }

 private:
  std::map<Axis, State> states_;
};

}  // namespace oskavel
