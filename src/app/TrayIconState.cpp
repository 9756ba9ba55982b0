/*
 * Derives the tray icon's look from the menu's snapshot and its motion from readings of the
 * engine. The animator remembers the counts it last saw, so a recenter or a check is noticed once
 * however many readings repeat it. In `tick`, scrolling takes precedence over the wiggle, and a
 * single rest frame follows when motion ends.
 */
#include "app/TrayIconState.h"

#include <algorithm>
#include <cmath>

namespace oskavel {

namespace {
constexpr double pi = 3.14159265358979323846;
}

TrayIconLook TrayIconLook::of(const MenuSnapshot& s, bool recenterPending, bool reduceMotion) {
  TrayIconLook look;
  look.title = recenterPending && reduceMotion ? "\u21BA" : "";
  // The menu's status line, and its stood-up line when it shows one.
  look.tooltip = StatusMenu::statusLine(s);
  if (auto stand = StatusMenu::standLine(s)) {
    look.tooltip += "\n" + *stand;
  }
  if (s.status == MenuSnapshot::Status::running) {
    look.disabled = s.mode == Mode::off || s.iconMuted;
    // The mute is left out on purpose of the rule: `iconMuted` is what the animation last saw, and
    // it takes further ticks to see the mute end.
    look.animate = s.mode != Mode::off;
  } else {
    look.disabled = true;
    look.animate = false;
  }
  return look;
}

EngineReading EngineReading::of(const Engine& e) {
  return {e.scrollActivity(), e.recenterCount(), e.lastRecenterShift(),
          e.isMuted(),        e.checkCount(),    e.lastCheck()};
}

bool TrayIconAnimator::wouldChange(const EngineReading& r) const {
  return r.scrollActivity.x != 0 || r.scrollActivity.y != 0 ||
         r.recenterCount != seenRecenterCount_ || r.isMuted != muted_ ||
         (r.checkCount != seenCheckCount_ && r.lastCheck);
}

TrayIconAnimator::Tick TrayIconAnimator::tick(const EngineReading& r, double now,
                                              bool reduceMotion) {
  Tick result;
  if (r.checkCount != seenCheckCount_ && r.lastCheck) {
    // Marked as seen only together with a result, so a count that comes without one is picked up
    // by a later tick.
    seenCheckCount_ = r.checkCount;
    lastCheck_ = SeenCheck{now, *r.lastCheck};
  }
  if (r.recenterCount != seenRecenterCount_) {
    seenRecenterCount_ = r.recenterCount;
    // The lower bound avoids dividing by zero: no shift gives no direction, and a shift of (3, 4)
    // gives (-0.6, -0.8).
    const double length = std::max(1e-9, std::hypot(r.lastRecenterShift.x, r.lastRecenterShift.y));
    recenterAnim_ = Wiggle{now, {-r.lastRecenterShift.x / length, -r.lastRecenterShift.y / length}};
    result.refreshIcon = true;
  }
  if (r.isMuted != muted_) {
    muted_ = r.isMuted;
    result.refreshIcon = true;
  }

  const Point a = r.scrollActivity;
  const double m = std::hypot(a.x, a.y);
  if (m > 0) {
    const double w = m >= 1 ? 1 : m;
    animating_ = true;
    // Stays 1 with reduced motion, which holds the mark at its full offset instead of bobbing.
    double k = 1;
    if (!reduceMotion) {
      // Advances per tick, not by the clock: at full activity by 5/30, a bob every six ticks; at
      // the faintest by about 1.5/30, one in twenty.
      animPhase_ += (w * 3.5 + 1.5) / 30;
      k = 0.5 - 0.5 * std::cos(2 * pi * animPhase_);
    }
    result.frame = {IconFrame::Kind::moved, a.x / m * bobPoints * k, a.y / m * bobPoints * k};
    return result;
  }
  if (recenterAnim_) {
    const double t = now - recenterAnim_->start;
    if (t > wiggleSeconds) {
      recenterAnim_.reset();
      result.refreshIcon = true;
    } else if (!reduceMotion) {
      animating_ = true;
      // Begins at 2.5 points and has shrunk to about 0.03 after 1.5 seconds, so dropping the
      // wiggle then makes no visible jump.
      const double amplitude = wigglePoints * std::exp(-3 * t) * std::cos(3 * pi * t);
      result.frame = {IconFrame::Kind::moved, recenterAnim_->dir.x * amplitude,
                      recenterAnim_->dir.y * amplitude};
      return result;
    }
  }
  if (animating_) {
    animating_ = false;
    // The next bob begins near zero offset instead of partway through a swing.
    animPhase_ = 0;
    result.frame = {IconFrame::Kind::rest};
  }
  return result;
}

std::pair<int, int> TrayIconAnimator::quantised(double dx, double dy) {
  // Offsets of 0.25 and 0.3 both give 1 and so share an image.
  return {static_cast<int>(std::lround(dx * 4)), static_cast<int>(std::lround(dy * 4))};
}

}  // namespace oskavel
