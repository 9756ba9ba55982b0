#pragma once

#include "platform/EventPoster.h"

namespace oskavel {

// The poster when neither /dev/uinput nor an X display can be reached: it posts
// nothing, which the application reports as "not trusted" with the way to grant
// access.
class NoEventPoster final : public EventPoster {
 public:
  const char* backendName() const override { return "none"; }
  bool canPost() const override { return false; }
  std::optional<DisplayBounds> screenBounds() override { return std::nullopt; }
  std::optional<PointerPosition> cursor() override { return std::nullopt; }
  void movePointer(double, double, int32_t, int32_t) override {}
  void button(PointerButton, bool) override {}
  void wheel(const WheelMotion&) override {}
  void key(uint16_t, bool) override {}
};

}  // namespace oskavel
