#pragma once

#include <cstddef>

#include "engine/core/Settings.h"

namespace oskavel {

// The ten scroll and rotate edges and ramps, in degrees, in the order of their
// preference keys, so code that walks the keys walks the values by index.
struct EdgeValues {
  static constexpr size_t count = 10;

  double forward = 30;
  double back = 22;
  double right = 35;
  double left = 35;
  double rampForward = 15;
  double rampBack = 15;
  double rampSide = 15;
  double turnRight = 10;
  double turnLeft = 10;
  double rampTurn = 10;

  EdgeValues() = default;
  EdgeValues(double forward, double back, double right, double left, double rampForward,
             double rampBack, double rampSide, double turnRight, double turnLeft, double rampTurn);
  // Of the rotate ramp and the sideways scroll ramp only the positive half is taken:
  // one number fills both halves.
  explicit EdgeValues(const Settings& settings);

  // The fields by index, 0 to 9.
  double& operator[](size_t index);
  double operator[](size_t index) const;

  bool operator==(const EdgeValues&) const = default;
};

}  // namespace oskavel
