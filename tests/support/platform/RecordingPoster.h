#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/EventPoster.h"

namespace oskavel {

// A poster that keeps every call as a line of text ("key 29 down", "wheel 12 0 0 0",
// "move 10 20 3 -4", "button left up") and answers the bounds and cursor it is given.
class RecordingPoster final : public EventPoster {
 public:
  const char* backendName() const override { return "recording"; }
  bool canPost() const override { return true; }
  std::optional<DisplayBounds> screenBounds() override { return bounds; }
  std::optional<PointerPosition> cursor() override { return pointer; }
  void movePointer(double x, double y, int32_t dx, int32_t dy) override;
  void button(PointerButton button, bool down) override;
  void wheel(const WheelMotion& motion) override;
  void key(uint16_t evdevCode, bool down) override;

  std::optional<DisplayBounds> bounds;
  std::optional<PointerPosition> pointer;
  std::vector<std::string> calls;
  std::vector<WheelMotion> wheels;
};

}  // namespace oskavel
