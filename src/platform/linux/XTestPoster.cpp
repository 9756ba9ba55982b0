/*
 * Turns pointer, button, wheel and key calls into XTest requests on the screen's display, flushing
 * after each call so the server sees them at once. Opening checks for the extension first, then
 * starts the optional guard and hands it to the new poster. Buttons and keys are also reported to
 * the guard, in an order that differs for presses and releases; moves and wheel clicks are not, as
 * they leave nothing held.
 */
#include "platform/linux/XTestPoster.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace oskavel {

namespace {

constexpr unsigned wheelUp = 4;
constexpr unsigned wheelDown = 5;
constexpr unsigned wheelLeft = 6;
constexpr unsigned wheelRight = 7;
constexpr unsigned evdevToX11KeyCode = 8;

}  // namespace

std::unique_ptr<XTestPoster> XTestPoster::open(std::unique_ptr<X11Screen> screen,
                                               const std::optional<XTestGuard::Program>& guard) {
  if (!screen) {
    return nullptr;
  }
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(screen->display(), &eventBase, &errorBase, &major, &minor)) {
    return nullptr;
  }
  std::unique_ptr<XTestGuard> started;
  if (guard) {
    // The display's name is read here, before the screen is moved into the poster, so the guard
    // opens the same display.
    started = XTestGuard::start(*guard, XDisplayString(screen->display()));
  }
  auto poster = std::unique_ptr<XTestPoster>(new XTestPoster(std::move(screen)));
  poster->guard_ = std::move(started);
  return poster;
}

void XTestPoster::movePointer(double x, double y, int32_t, int32_t) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    return;
  }
  // X coordinates are 16-bit; the server keeps the pointer on the screen anyway.
  auto coordinate = [](double value) {
    // Clamping comes before rounding, so 40000.0 becomes 32767 and the conversion to int can't
    // overflow.
    return static_cast<int>(std::lround(std::clamp(value, -32768.0, 32767.0)));
  };
  XTestFakeMotionEvent(screen_->display(), -1, coordinate(x), coordinate(y), CurrentTime);
  XFlush(screen_->display());
}

void XTestPoster::button(PointerButton which, bool down) {
  unsigned button = which == PointerButton::left ? 1 : 3;
  // The guard hears of a press before it is posted and of a release after. If this process dies in
  // between, the guard at worst releases a button that is already up.
  if (guard_ && down) {
    guard_->button(button, true);
  }
  XTestFakeButtonEvent(screen_->display(), button, down ? True : False, CurrentTime);
  XFlush(screen_->display());
  if (guard_ && !down) {
    guard_->button(button, false);
  }
}

// The sign has already chosen the button, so the count alone matters here: -3 gives three clicks,
// 100 gives 48. The caller flushes.
void XTestPoster::click(unsigned button, int64_t times) {
  // Each notch is a press and a release; a flood would stall the clients.
  times = std::min<int64_t>(std::abs(times), maxClicksPerCall);
  for (int64_t i = 0; i < times; ++i) {
    XTestFakeButtonEvent(screen_->display(), button, True, CurrentTime);
    XTestFakeButtonEvent(screen_->display(), button, False, CurrentTime);
  }
}

// Zero notches still pick a button, but `click` then posts nothing.
void XTestPoster::wheel(const WheelMotion& motion) {
  // X has no hi-res wheel: only the whole notches become clicks.
  click(motion.verticalNotches > 0 ? wheelUp : wheelDown, motion.verticalNotches);
  click(motion.horizontalNotches > 0 ? wheelRight : wheelLeft, motion.horizontalNotches);
  XFlush(screen_->display());
}

void XTestPoster::key(uint16_t evdevCode, bool down) {
  // Evdev code 30 becomes keycode 38. The guard gets this shifted code too, since it releases by X
  // keycode.
  unsigned keycode = evdevCode + evdevToX11KeyCode;
  if (guard_ && down) {
    guard_->key(keycode, true);
  }
  XTestFakeKeyEvent(screen_->display(), keycode, down ? True : False, CurrentTime);
  XFlush(screen_->display());
  if (guard_ && !down) {
    guard_->key(keycode, false);
  }
}

}  // namespace oskavel
