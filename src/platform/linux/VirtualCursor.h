#pragma once

#include "platform/EventPoster.h"

namespace oskavel {

// Where the pointer is believed to be when nothing can be asked: the relative moves
// integrated from the middle of the bounds, kept inside them.
class VirtualCursor {
 public:
  explicit VirtualCursor(DisplayBounds bounds);

  void move(double dx, double dy);
  PointerPosition position() const { return position_; }
  DisplayBounds bounds() const { return bounds_; }

 private:
  DisplayBounds bounds_;
  PointerPosition position_;
};

}  // namespace oskavel
