/*
 * Turns pointer, button, wheel and key requests into uinput events through the writer, closing
 * each group with a SYN_REPORT so that readers take it as one change. Questions about the pointer
 * and the monitors go to the X screen if one was given, otherwise to the virtual cursor, which
 * movePointer() keeps up to date.
 */
#include "platform/linux/UinputPoster.h"

#include <linux/input-event-codes.h>

#include <algorithm>

namespace oskavel {

UinputPoster::UinputPoster(std::unique_ptr<UinputWriter> writer, std::unique_ptr<X11Screen> screen,
                           DisplayBounds boundsWithoutScreen)
    : writer_(std::move(writer)), screen_(std::move(screen)), virtualCursor_(boundsWithoutScreen) {}

// Built once on first use. key() checks against the same list, so a key missing here is neither
// declared nor sent.
const std::vector<std::pair<uint16_t, uint16_t>>& UinputPoster::capabilities() {
  static const std::vector<std::pair<uint16_t, uint16_t>> list{
      {EV_REL, REL_X},
      {EV_REL, REL_Y},
      {EV_REL, REL_WHEEL},
      {EV_REL, REL_HWHEEL},
      {EV_REL, REL_WHEEL_HI_RES},
      {EV_REL, REL_HWHEEL_HI_RES},
      {EV_KEY, BTN_LEFT},
      {EV_KEY, BTN_RIGHT},
      {EV_KEY, KEY_W},
      {EV_KEY, KEY_A},
      {EV_KEY, KEY_S},
      {EV_KEY, KEY_D},
      {EV_KEY, KEY_SPACE},
      {EV_KEY, KEY_EQUAL},
      {EV_KEY, KEY_MINUS},
      {EV_KEY, KEY_LEFTCTRL},
  };
  return list;
}

std::optional<DisplayBounds> UinputPoster::screenBounds() {
  if (screen_) {
    return screen_->bounds();
  }
  return virtualCursor_.bounds();
}

std::optional<PointerPosition> UinputPoster::cursor() {
  if (screen_) {
    return screen_->pointer();
  }
  return virtualCursor_.position();
}

void UinputPoster::sync() {
  writer_->write(EV_SYN, SYN_REPORT, 0);
}

// The device has only relative axes, so the absolute target is ignored and just the deltas count.
// An axis with no motion is left out, and a move of 0, 0 writes nothing, not even a report.
void UinputPoster::movePointer(double, double, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) {
    return;
  }
  if (dx != 0) {
    writer_->write(EV_REL, REL_X, dx);
  }
  if (dy != 0) {
    writer_->write(EV_REL, REL_Y, dy);
  }
  sync();
  // Follows the same deltas as the device; its position is read only when there is no X screen.
  virtualCursor_.move(dx, dy);
}

void UinputPoster::button(PointerButton which, bool down) {
  writer_->write(EV_KEY, which == PointerButton::left ? BTN_LEFT : BTN_RIGHT, down ? 1 : 0);
  sync();
}

void UinputPoster::wheel(const WheelMotion& motion) {
  // Hi-res first, then the notches it completed, in one report, as wheel drivers do.
  bool any = false;
  // Zero values are skipped: a motion of 30 hi-res units with no completed notch writes one
  // REL_WHEEL_HI_RES event and the report.
  auto emit = [&](uint16_t code, int32_t value) {
    if (value != 0) {
      writer_->write(EV_REL, code, value);
      any = true;
    }
  };
  emit(REL_WHEEL_HI_RES, motion.verticalHiRes);
  emit(REL_WHEEL, motion.verticalNotches);
  emit(REL_HWHEEL_HI_RES, motion.horizontalHiRes);
  emit(REL_HWHEEL, motion.horizontalNotches);
  if (any) {
    sync();
  }
}

void UinputPoster::key(uint16_t evdevCode, bool down) {
  auto& list = capabilities();
  if (std::find(list.begin(), list.end(), std::pair<uint16_t, uint16_t>{EV_KEY, evdevCode}) ==
      list.end()) {
    return;  // the device does not have that key
  }
  writer_->write(EV_KEY, evdevCode, down ? 1 : 0);
  sync();
}

}  // namespace oskavel
