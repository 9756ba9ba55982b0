#pragma once

#include <map>

#include "engine/core/Axis.h"

namespace oskavel {

// One leg shell's angles in degrees.
struct ShellPose {
  double pitch = 0;
  double yaw = 0;
  double roll = 0;
  bool operator==(const ShellPose&) const = default;
};

// One pose frame as the step estimators see it.
struct MovementSample {
  double t = 0;                 // seconds on a steady clock
  ShellPose left;               // frame angles 0, 1, 2
  ShellPose right;              // frame angles 3, 4, 5
  double seat = 0;              // frame angle 6
  std::map<Axis, double> axes;  // the engine's raw axis values
  bool muted = false;           // the engine is muted
};

// What one sample adds.
struct StepDelta {
  int steps = 0;
  double meters = 0;     // scaled travel
  double rawMeters = 0;  // knee travel before scaling
  static constexpr StepDelta zero() { return {}; }
  bool operator==(const StepDelta&) const = default;
};

}  // namespace oskavel
