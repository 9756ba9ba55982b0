#pragma once

#include <memory>

#include "platform/EventPoster.h"
#include "platform/linux/X11Screen.h"
#include "platform/linux/XTestGuard.h"

namespace oskavel {

// Posts through the XTest extension of an X display: absolute pointer moves,
// buttons 1 and 3, wheel notches as buttons 4/5 (vertical) and 6/7 (horizontal),
// keys by keycode (evdev code + 8, the keycodes of X's evdev keymaps). With a guard,
// what it holds down is released even when this process dies without doing so.
class XTestPoster final : public EventPoster {
 public:
  // None when the display has no XTest. Starts a guard from `guard` when given; a
  // guard that cannot start leaves the poster without one.
  static std::unique_ptr<XTestPoster> open(std::unique_ptr<X11Screen> screen,
                                           const std::optional<XTestGuard::Program>& guard = {});

  const char* backendName() const override { return "xtest"; }
  bool canPost() const override { return true; }
  std::optional<DisplayBounds> screenBounds() override { return screen_->bounds(); }
  std::optional<PointerPosition> cursor() override { return screen_->pointer(); }
  void movePointer(double x, double y, int32_t dx, int32_t dy) override;
  void button(PointerButton button, bool down) override;
  void wheel(const WheelMotion& motion) override;
  void key(uint16_t evdevCode, bool down) override;

  static constexpr int64_t maxClicksPerCall = 48;

  bool guarded() const { return guard_ != nullptr; }

 private:
  explicit XTestPoster(std::unique_ptr<X11Screen> screen) : screen_(std::move(screen)) {}
  void click(unsigned button, int64_t times);

  std::unique_ptr<X11Screen> screen_;
  std::unique_ptr<XTestGuard> guard_;  // none when unguarded
};

}  // namespace oskavel
