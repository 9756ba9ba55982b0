/*
 * Samples a superellipse by angle, with a separate extent for each of the four directions.
 */
#include "settings/Superellipse.h"

#include <algorithm>
#include <cmath>

namespace oskavel {

std::vector<PadDegrees> superellipse(const PadSides& extents, double shape) {
  constexpr int steps = 160;
  constexpr double pi = 3.14159265358979323846;
  // Shape 2 gives exponent 1, a plain ellipse; 4 gives 0.5 and squarer corners. Below 1 the shape
  // is held at 1, straight lines between the extents.
  const double e = 2 / std::max(1.0, shape);
  std::vector<PadDegrees> points;
  points.reserve(steps);
  for (int i = 0; i < steps; ++i) {
    const double theta = 2 * pi * i / steps;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double x =
        std::copysign(std::pow(std::fabs(c), e), c) * (c >= 0 ? extents.right : extents.left);
    const double y =
        std::copysign(std::pow(std::fabs(s), e), s) * (s >= 0 ? extents.forward : extents.back);
    points.push_back({x, y});
  }
  return points;
}

}  // namespace oskavel
