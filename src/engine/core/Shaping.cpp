#include "engine/core/Shaping.h"

#include <cmath>

namespace oskavel {

double deadZone(double x, double dead, double span) {
  double t = 0;
  if (x >= 0) {
    t = x > dead ? x - dead : 0;
  } else {
    t = x < -dead ? x + dead : 0;
  }
  if (t > span) {
    return 1;
  }
  if (t < -span) {
    return -1;
  }
  // With dead 2 and span 10, x = 7 gives 0.5.
  return t / span;
}

double curve(double x, double power) {
  if (x == 0 && power > 0) {
    return 0;  // inside the dead zone, as a chair sitting still is on every frame
  }
  double magnitude = std::pow(std::fabs(x), power);
  return x < 0 ? -magnitude : magnitude;
}

}  // namespace oskavel
