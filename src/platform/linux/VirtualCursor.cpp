/*
 * Adds relative moves to an assumed position, starting at the rounded-down centre: bounds from 0
 * to 1919 start at 959.
 */
#include "platform/linux/VirtualCursor.h"

#include <algorithm>
#include <cmath>

namespace oskavel {

VirtualCursor::VirtualCursor(DisplayBounds bounds)
    : bounds_(bounds),
      position_{std::floor((bounds.x0 + bounds.x1) / 2), std::floor((bounds.y0 + bounds.y1) / 2)} {}

void VirtualCursor::move(double dx, double dy) {
  // A NaN would pass through std::clamp and stick in the position, so each axis skips non-finite
  // steps by itself.
  if (std::isfinite(dx)) {
    position_.x = std::clamp(position_.x + dx, bounds_.x0, bounds_.x1);
  }
  if (std::isfinite(dy)) {
    position_.y = std::clamp(position_.y + dy, bounds_.y0, bounds_.y1);
  }
}

}  // namespace oskavel
