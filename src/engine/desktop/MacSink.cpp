#include "engine/desktop/MacSink.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace oskavel {

namespace {

// What the engine's amounts mean on this desktop. A plain vertical scroll's positive
// amount goes toward the end of the document (with the default reverse scrolling,
// leaning forward), which is Linux's wheel turned toward the user, negative. A
// modified scroll zooms: positive zooms in, which Linux applications do on Ctrl with
// the wheel turned away, positive. A positive horizontal amount goes toward the
// start of the line (content moves right), Linux's negative horizontal wheel.
constexpr int64_t scrollWheelSign = -1;
constexpr int64_t zoomWheelSign = 1;
constexpr int64_t horizontalWheelSign = -1;

int64_t clampToInt32(int64_t value) {
  return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
}

// A pointer delta truncated toward zero into the 32-bit range; not-a-number is 0.
int32_t delta(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  constexpr double lowest = std::numeric_limits<int32_t>::min();
  constexpr double highest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::trunc(value), lowest, highest));
}

PointerButton pointerButton(Button button) {
  return button == Button::left ? PointerButton::left : PointerButton::right;
}

}  // namespace

MacSink::MacSink(std::shared_ptr<EventPoster> poster, std::shared_ptr<ScrollProbe> target,
                 std::shared_ptr<UsageCounter> counter)
    : poster_(std::move(poster)), target_(std::move(target)), counter_(std::move(counter)) {}

uint16_t MacSink::keyCode(GameKey key) {
  switch (key) {
    case GameKey::w:
      return KEY_W;
    case GameKey::a:
      return KEY_A;
    case GameKey::s:
      return KEY_S;
    case GameKey::d:
      return KEY_D;
    case GameKey::space:
      return KEY_SPACE;
  }
  return KEY_RESERVED;
}

uint16_t MacSink::keyCode(ZoomKey key) {
  return key == ZoomKey::zoomIn ? KEY_EQUAL : KEY_MINUS;
}

ScreenBounds MacSink::screenBounds() {
  auto bounds = poster_->screenBounds();
  if (!bounds) {
    return {};
  }
  return {bounds->x0, bounds->y0, bounds->x1, bounds->y1};
}

Point MacSink::cursor() {
  auto position = poster_->cursor();
  if (!position) {
    return {};
  }
  return {position->x, position->y};
}

void MacSink::move(double x, double y, double dx, double dy, std::optional<Button>) {
  // A held button is already down on the device, so a move while it is held is a
  // drag to every client; the drag button needs no event of its own.
  if (!std::isfinite(x) || !std::isfinite(y)) {
    return;
  }
  poster_->movePointer(x, y, delta(dx), delta(dy));
}

void MacSink::button(Button which, bool down) {
  if (down) {
    count(CountedInput::click);
  }
  poster_->button(pointerButton(which), down);
}

void MacSink::scroll(int64_t dy, int64_t dx, Modifiers modifiers) {
  if ((dy != 0 || dx != 0) && !scrollCounted_) {
    count(CountedInput::scroll);
    scrollCounted_ = periodsMarked_;
  }
  dy = clampToInt32(dy);
  dx = clampToInt32(dx);
  if (!modifiers.empty()) {
    // Command (and Control) become Control: Linux zooms with Ctrl and the wheel.
    post(dy, dx, true);
    return;
  }
  ScrollAxes axes = target_ ? target_->scrollable(cursor()) : ScrollAxes{};
  if (!axes.vertical) {
    if (axes.horizontal && dx != 0) {
      post(0, dx, false);
    }
  } else if (!axes.horizontal) {
    if (dy != 0) {
      post(dy, 0, false);
    }
  } else if (dy != 0 || dx != 0) {
    post(dy, dx, false);
  }
}

void MacSink::post(int64_t dy, int64_t dx, bool control) {
  WheelAccumulator::Step v = vertical_.add(dy * (control ? zoomWheelSign : scrollWheelSign));
  WheelAccumulator::Step h = horizontal_.add(dx * horizontalWheelSign);
  if (v.hiRes == 0 && h.hiRes == 0) {
    return;  // less than one hi-res unit so far: it waits in the accumulators
  }
  if (control) {
    poster_->key(controlKeyCode, true);
  }
  poster_->wheel({v.hiRes, h.hiRes, v.notches, h.notches});
  if (control) {
    poster_->key(controlKeyCode, false);
  }
}

void MacSink::zoomKey(ZoomKey key) {
  count(CountedInput::zoom);
  uint16_t code = keyCode(key);
  poster_->key(controlKeyCode, true);
  poster_->key(code, true);
  poster_->key(code, false);
  poster_->key(controlKeyCode, false);
}

void MacSink::key(GameKey key, bool down) {
  poster_->key(keyCode(key), down);
}

void MacSink::rotate(double, GesturePhase phase) {
  rotating_ = phase != GesturePhase::ended;
}

void MacSink::outputPeriodEnded() {
  periodsMarked_ = true;
  scrollCounted_ = false;
}

void MacSink::count(CountedInput kind) {
  if (counter_) {
    counter_->count(kind);
  }
}

}  // namespace oskavel
