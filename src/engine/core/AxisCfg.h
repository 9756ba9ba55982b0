#pragma once

namespace oskavel {

// How one axis is shaped from degrees into [-1, 1].
struct AxisCfg {
  double dead = 0;      // degrees of dead zone around the neutral pose
  double span = 1;      // degrees beyond the dead zone that give full output
  double exponent = 1;  // power of the normalised value; also the ramps' power on this axis
  bool invert = false;  // flips the axis's sign before shaping and wherever it is read in degrees

  bool operator==(const AxisCfg&) const = default;
};

}  // namespace oskavel
