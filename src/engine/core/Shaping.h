#pragma once

namespace oskavel {

// Folds the difference of two angles that are each within ±180 into [-180, 180].
// Applied once: an input beyond ±540 stays outside that range.
constexpr double recenter180(double x) {
  if (x < -180) {
    return x + 360;
  }
  if (x > 180) {
    return x - 360;
  }
  return x;
}

// Removes `dead` degrees around zero, then scales `span` degrees of further travel
// to full output; the result is in [-1, 1].
double deadZone(double x, double dead, double span);

// |x| raised to `power`, with the sign of x.
double curve(double x, double power);

}  // namespace oskavel
