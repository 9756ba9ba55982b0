/*
 * Converts pixels in two integer stages, each carrying its remainder so that small amounts add up.
 */
#include "engine/desktop/WheelAccumulator.h"

#include <algorithm>

namespace oskavel {

WheelAccumulator::Step WheelAccumulator::add(int64_t pixels) {
  constexpr int64_t cap = maxNotchesPerCall * pixelsPerNotch;
  pixels = std::clamp(pixels, -cap, cap);
  int64_t scaled = pixels * hiResPerNotch + pixelRemainder_;
  int64_t hiRes = scaled / pixelsPerNotch;  // toward zero: the remainder keeps its sign
  pixelRemainder_ = scaled - hiRes * pixelsPerNotch;
  // Three calls of 20 pixels add 48 units each: the third reaches 144, giving one notch and
  // leaving 24.
  hiResRemainder_ += hiRes;
  int64_t notches = hiResRemainder_ / hiResPerNotch;
  hiResRemainder_ -= notches * hiResPerNotch;
  return {static_cast<int32_t>(hiRes), static_cast<int32_t>(notches)};
}

void WheelAccumulator::reset() {
  pixelRemainder_ = 0;
  hiResRemainder_ = 0;
}

}  // namespace oskavel
