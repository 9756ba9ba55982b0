#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/EventPoster.h"
#include "platform/linux/UinputWriter.h"
#include "platform/linux/VirtualCursor.h"
#include "platform/linux/X11Screen.h"

namespace oskavel {

// Posts through a uinput device (X11 and Wayland alike): relative pointer motion,
// hi-res wheels with the plain notches beside them, two buttons and the few keys the
// engine uses. The kernel releases whatever the device holds when the process ends.
// Pointer and monitors come from the X display when there is one, else from a
// virtual cursor inside the given bounds.
class UinputPoster final : public EventPoster {
 public:
  UinputPoster(std::unique_ptr<UinputWriter> writer, std::unique_ptr<X11Screen> screen,
               DisplayBounds boundsWithoutScreen);

  // The (type, code) pairs the device must declare.
  static const std::vector<std::pair<uint16_t, uint16_t>>& capabilities();
  static constexpr const char* deviceName = "Oskavel virtual input";

  const char* backendName() const override { return "uinput"; }
  bool canPost() const override { return true; }
  std::optional<DisplayBounds> screenBounds() override;
  std::optional<PointerPosition> cursor() override;
  void movePointer(double x, double y, int32_t dx, int32_t dy) override;
  void button(PointerButton button, bool down) override;
  void wheel(const WheelMotion& motion) override;
  void key(uint16_t evdevCode, bool down) override;

 private:
  void sync();

  std::unique_ptr<UinputWriter> writer_;
  std::unique_ptr<X11Screen> screen_;
  VirtualCursor virtualCursor_;
};

}  // namespace oskavel
