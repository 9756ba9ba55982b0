#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/StatusMenu.h"
#include "engine/core/Engine.h"
#include "engine/core/Mode.h"

namespace oskavel {

// How the tray icon looks for the chair's state: its tooltip (what the menu says of
// the chair, in its words), whether it looks disabled, the glyph that replaces the
// wiggle when motion is reduced, and whether the animation timer should run.
struct TrayIconLook {
  std::string tooltip;
  bool disabled = false;
  std::string title;  // "↺" while a wiggle is pending with reduced motion
  bool animate = false;
  bool operator==(const TrayIconLook&) const = default;

  // From the chair's part of the menu's snapshot: its status, the mode and the mute
  // flag the animation last saw.
  static TrayIconLook of(const MenuSnapshot& snapshot, bool recenterPending, bool reduceMotion);
};

// The engine's fields the animation reads in one locked step.
struct EngineReading {
  Point scrollActivity;
  int64_t recenterCount = 0;
  Point lastRecenterShift;
  bool isMuted = false;
  int64_t checkCount = 0;
  std::optional<Engine::Check> lastCheck;

  static EngineReading of(const Engine& engine);
};

// What one animation frame draws: nothing new, the mark at rest, or the mark moved
// by an offset in points.
struct IconFrame {
  enum class Kind { unchanged, rest, moved };
  Kind kind = Kind::unchanged;
  double dx = 0, dy = 0;
  bool operator==(const IconFrame&) const = default;
};

// The icon's animation: a bob of up to 2 points in the direction of scrolling, and a
// decaying wiggle opposite to the shift after the engine recentered by itself.
// Times are seconds on a steady clock.
class TrayIconAnimator {
 public:
  struct Tick {
    IconFrame frame;
    bool refreshIcon = false;  // the look may have changed (recenter, mute, wiggle end)
  };
  struct SeenCheck {
    double at = 0;
    Engine::Check result;
  };

  static constexpr double wiggleSeconds = 1.5;
  static constexpr double bobPoints = 2;
  static constexpr double wigglePoints = 2.5;

  Tick tick(const EngineReading& reading, double now, bool reduceMotion);

  bool animating() const { return animating_; }
  // Nothing to draw until the engine moves: no bob, no wiggle, no glyph waiting to go.
  bool resting() const { return !animating_ && !recenterAnim_; }
  // Whether a tick on this reading would do anything: scrolling, or a recenter, a
  // mute or a check not seen yet.
  bool wouldChange(const EngineReading& reading) const;
  bool muted() const { return muted_; }
  bool recenterPending() const { return recenterAnim_.has_value(); }
  const std::optional<SeenCheck>& lastCheck() const { return lastCheck_; }
  // The timer stopped: the next frame starts from rest.
  void stopped() { animating_ = false; }

  // Offsets that draw the same picture share one image: quarter points.
  static std::pair<int, int> quantised(double dx, double dy);

 private:
  struct Wiggle {
    double start = 0;
    Point dir;
  };

  double animPhase_ = 0;
  bool animating_ = false;
  int64_t seenRecenterCount_ = 0;
  int64_t seenCheckCount_ = 0;
  std::optional<SeenCheck> lastCheck_;
  std::optional<Wiggle> recenterAnim_;
  bool muted_ = false;
};

}  // namespace oskavel
