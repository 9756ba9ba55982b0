#pragma once

#include <memory>

#include "engine/core/InputSink.h"
#include "engine/desktop/ScrollProbe.h"
#include "engine/desktop/UsageCounter.h"
#include "engine/desktop/WheelAccumulator.h"
#include "platform/EventPoster.h"

namespace oskavel {

// The engine's output on this computer: turns pointer, button, scroll, zoom-key and
// game-key calls into synthetic events through an EventPoster, counts scrolls, zooms
// and clicks, and asks the scroll probe which axes an unmodified scroll may use.
// No lock of its own: the caller (the controller, under its lock) serialises calls.
class MacSink final : public InputSink {
 public:
  // `counter` may be null (nothing is counted).
  MacSink(std::shared_ptr<EventPoster> poster, std::shared_ptr<ScrollProbe> target,
          std::shared_ptr<UsageCounter> counter);

  ScreenBounds screenBounds() override;
  Point cursor() override;
  void move(double x, double y, double dx, double dy, std::optional<Button> drag) override;
  void button(Button button, bool down) override;
  void scroll(int64_t dy, int64_t dx, Modifiers modifiers) override;
  void zoomKey(ZoomKey key) override;
  void key(GameKey key, bool down) override;
  // Linux cannot post a rotate gesture: the phases are followed, nothing is posted.
  void rotate(double amount, GesturePhase phase) override;
  // From the first period the output loop marks on, at most one scroll is counted in
  // each; until then every scroll is.
  void outputPeriodEnded() override;

  bool isRotating() const { return rotating_; }

  // Linux evdev codes of the keys the sink posts.
  static uint16_t keyCode(GameKey key);
  static uint16_t keyCode(ZoomKey key);
  static constexpr uint16_t controlKeyCode = 29;  // KEY_LEFTCTRL, for Command

 private:
  void count(CountedInput kind);
  void post(int64_t dy, int64_t dx, bool control);

  std::shared_ptr<EventPoster> poster_;
  std::shared_ptr<ScrollProbe> target_;
  std::shared_ptr<UsageCounter> counter_;
  WheelAccumulator vertical_;
  WheelAccumulator horizontal_;
  bool rotating_ = false;
  bool periodsMarked_ = false;
  bool scrollCounted_ = false;  // in the current output period
};

}  // namespace oskavel
