#pragma once

namespace oskavel {

// A two-sided threshold or ramp, both sides in degrees given as positive numbers.
struct ScrollEdge {
  double positive = 0;
  double negative = 0;

  bool operator==(const ScrollEdge&) const = default;
};

}  // namespace oskavel
