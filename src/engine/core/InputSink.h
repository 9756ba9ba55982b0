#pragma once

#include <cstdint>
#include <optional>

namespace oskavel {

enum class Button { left, right };

// A set of modifier keys over a raw integer.
struct Modifiers {
  int64_t rawValue = 0;

  static constexpr int64_t cmdBit = 1;
  static constexpr int64_t ctrlBit = 2;
  static constexpr Modifiers none() { return {}; }
  static constexpr Modifiers cmd() { return {cmdBit}; }
  static constexpr Modifiers ctrl() { return {ctrlBit}; }

  constexpr bool contains(Modifiers other) const {
    return (rawValue & other.rawValue) == other.rawValue;
  }
  constexpr bool empty() const { return rawValue == 0; }
  constexpr Modifiers operator|(Modifiers other) const { return {rawValue | other.rawValue}; }
  bool operator==(const Modifiers&) const = default;
};

enum class ZoomKey { zoomIn, zoomOut };

enum class GameKey { w, a, s, d, space };
inline constexpr GameKey allGameKeys[] = {GameKey::w, GameKey::a, GameKey::s, GameKey::d,
                                          GameKey::space};
// A key's text is its case name: "w", "a", "s", "d", "space".
constexpr const char* text(GameKey key) {
  switch (key) {
    case GameKey::w:
      return "w";
    case GameKey::a:
      return "a";
    case GameKey::s:
      return "s";
    case GameKey::d:
      return "d";
    case GameKey::space:
      return "space";
  }
  return "";
}

enum class GesturePhase { began, changed, ended };

struct ScreenBounds {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // both corners inclusive
  bool operator==(const ScreenBounds&) const = default;
};

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Where the engine's output goes. Called with the controller's lock held, on the
// output thread (releases also on the reader and main threads).
class InputSink {
 public:
  virtual ~InputSink() = default;

  virtual ScreenBounds screenBounds() = 0;
  virtual Point cursor() = 0;
  // Moves the pointer to (x, y) by (dx, dy); `drag` is the button held while moving.
  virtual void move(double x, double y, double dx, double dy, std::optional<Button> drag) = 0;
  virtual void button(Button button, bool down) = 0;
  // Vertical and horizontal amounts in pixels.
  virtual void scroll(int64_t dy, int64_t dx, Modifiers modifiers) = 0;
  virtual void zoomKey(ZoomKey key) = 0;
  virtual void key(GameKey key, bool down) = 0;
  virtual void rotate(double amount, GesturePhase phase) = 0;
  // The end of one 120 Hz output period, after its pass. The output loop also passes
  // right after each frame; a sink that counts what it posts counts a scroll at most
  // once a period, so its counts are those of the 120 Hz passes alone.
  virtual void outputPeriodEnded() {}
};

}  // namespace oskavel
