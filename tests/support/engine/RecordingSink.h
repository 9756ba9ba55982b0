#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/InputSink.h"

namespace oskavel::test {

// One recorded InputSink call per operation, with its arguments.
struct ScreenBoundsCall {
  bool operator==(const ScreenBoundsCall&) const = default;
};
struct CursorCall {
  bool operator==(const CursorCall&) const = default;
};
struct MoveCall {
  double x = 0, y = 0, dx = 0, dy = 0;
  std::optional<Button> drag;
  bool operator==(const MoveCall&) const = default;
};
struct ButtonCall {
  Button button = Button::left;
  bool down = false;
  bool operator==(const ButtonCall&) const = default;
};
struct ScrollCall {
  int64_t dy = 0, dx = 0;
  Modifiers modifiers;
  bool operator==(const ScrollCall&) const = default;
};
struct ZoomKeyCall {
  ZoomKey key = ZoomKey::zoomIn;
  bool operator==(const ZoomKeyCall&) const = default;
};
struct KeyCall {
  GameKey key = GameKey::w;
  bool down = false;
  bool operator==(const KeyCall&) const = default;
};
struct RotateCall {
  double amount = 0;
  GesturePhase phase = GesturePhase::began;
  bool operator==(const RotateCall&) const = default;
};

using SinkCall = std::variant<ScreenBoundsCall, CursorCall, MoveCall, ButtonCall, ScrollCall,
                              ZoomKeyCall, KeyCall, RotateCall>;

// Readable one-line form, e.g. "key(w, down)" or "scroll(-3, 0, [])"; gtest prints with it.
std::string describe(const SinkCall& call);
void PrintTo(const SinkCall& call, std::ostream* os);
template <typename Call>
requires std::is_constructible_v<SinkCall, Call>
void PrintTo(const Call& call, std::ostream* os) {
  PrintTo(SinkCall{call}, os);
}

// An InputSink that records every call in order. Screen bounds and cursor are
// whatever the test sets; by default a move leaves the cursor where it moved to,
// as a real pointer does. Safe to use from several threads (the engine's output
// thread records while the test thread reads or waits).
class RecordingSink : public InputSink {
 public:
  ScreenBounds screenBounds() override;
  Point cursor() override;
  void move(double x, double y, double dx, double dy, std::optional<Button> drag) override;
  void button(Button button, bool down) override;
  void scroll(int64_t dy, int64_t dx, Modifiers modifiers) override;
  void zoomKey(ZoomKey key) override;
  void key(GameKey key, bool down) override;
  void rotate(double amount, GesturePhase phase) override;

  void setScreenBounds(ScreenBounds bounds);
  void setCursor(Point cursor);
  void setMoveUpdatesCursor(bool follows);

  // A copy of everything recorded so far, in order.
  std::vector<SinkCall> calls() const;
  // The output calls only: everything but the screen-bounds and cursor queries.
  std::vector<SinkCall> outputCalls() const;
  // The recorded calls of one kind, in order.
  template <typename Call>
  std::vector<Call> callsOf() const {
    std::vector<Call> result;
    std::lock_guard lock(mutex_);
    for (const SinkCall& call : calls_) {
      if (const Call* typed = std::get_if<Call>(&call)) {
        result.push_back(*typed);
      }
    }
    return result;
  }
  // How many times `key` went down (or up, with `down` false).
  int keyCalls(GameKey key, bool down) const;
  size_t size() const;
  void clear();

  // Waits until `done` holds for the recorded calls, or the timeout passes. `done`
  // runs under the sink's lock, so it must not call the sink.
  bool waitUntil(const std::function<bool(const std::vector<SinkCall>&)>& done,
                 std::chrono::milliseconds timeout);

 private:
  void record(SinkCall call);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SinkCall> calls_;
  ScreenBounds bounds_{0, 0, 1919, 1079};
  Point cursor_{960, 540};
  bool moveUpdatesCursor_ = true;
};

}  // namespace oskavel::test

// Readable test output for the sink's value types.
namespace oskavel {
void PrintTo(GameKey key, std::ostream* os);
void PrintTo(Button button, std::ostream* os);
void PrintTo(const Point& point, std::ostream* os);
void PrintTo(const ScreenBounds& bounds, std::ostream* os);
}  // namespace oskavel
