#pragma once

#include <cstdint>

namespace oskavel {

// The one conversion from the engine's scroll pixels to wheel units: a wheel notch
// (120 hi-res units) scrolls about 50 pixels in the usual Linux applications.
inline constexpr int64_t pixelsPerNotch = 50;
inline constexpr int64_t hiResPerNotch = 120;
// At most this many notches leave one call; more would flood XTest clients and
// overflow the kernel's 32-bit event values. The rest of a huge amount is dropped.
inline constexpr int64_t maxNotchesPerCall = 24;

// One wheel axis: turns signed pixel amounts into hi-res units and whole notches,
// keeping the fractions (with their sign) for the next call.
class WheelAccumulator {
 public:
  struct Step {
    int32_t hiRes = 0;
    int32_t notches = 0;
  };

  Step add(int64_t pixels);
  void reset();

 private:
  int64_t pixelRemainder_ = 0;  // pixels x 120 not yet a whole hi-res unit, over 50
  int64_t hiResRemainder_ = 0;  // hi-res units not yet a whole notch
};

}  // namespace oskavel
