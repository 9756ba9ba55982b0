#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "settings/ViewGeometry.h"

namespace oskavel {

// A pose on the pad in the engine's degrees: x seat turn (right positive), y lean
// (forward positive).
struct PadDegrees {
  double x = 0;
  double y = 0;
  bool operator==(const PadDegrees&) const = default;
};

// The lowest and highest value seen on one axis.
struct SeenRange {
  double lo = 0;
  double hi = 0;
  bool operator==(const SeenRange&) const = default;
};

// Four numbers by the pad's four directions: WASD stop gaps, the stop box, or the
// points of full speed.
struct PadSides {
  double forward = 0;
  double back = 0;
  double right = 0;
  double left = 0;
  bool operator==(const PadSides&) const = default;
};

// The scroll pad without a widget: its seven edges and ramps, the WASD stop gaps,
// the mapping between degrees and view points (y up), the ranges it shows, hit
// testing, the drag rules and what they report. The widget paints from it and
// forwards the pointer and the keyboard to it.
class EdgePadModel {
 public:
  // The twelve handles, in the order hit testing offers them.
  enum class Side {
    forward,
    back,
    right,
    left,
    accForward,
    accBack,
    accRight,
    accLeft,
    stopForward,
    stopBack,
    stopRight,
    stopLeft
  };
  static constexpr std::array<Side, 4> stopSides{Side::stopForward, Side::stopBack, Side::stopRight,
                                                 Side::stopLeft};

  static constexpr double inset = 8;
  static constexpr double handleSquare = 24;
  static constexpr double intrinsicHeight = 260;
  static constexpr size_t maxTrail = 90;
  // Smallest lean and turn that press a WASD key (those of a default Settings).
  static const double wasdMinLean;
  static const double wasdMinTurn;

  EdgePadModel();

  double forward = 30;
  double back = 22;
  double right = 10;
  double left = 10;
  double rampForward = 15;
  double rampBack = 15;
  double rampTurn = 10;  // one ramp beyond both turn edges
  double shape;          // superellipse exponent through the edges
  // Lean is shown multiplied by it, and dragged lean snaps to whole shown degrees.
  double leanScale = 0.5;
  std::optional<PadSides> stopGap;
  std::optional<SeenRange> seenX;
  std::optional<SeenRange> seenY;

  // Reported only for changes made by dragging or the keyboard.
  std::function<void(double forward, double back, double right, double left)> onEdgesChanged;
  std::function<void(double rampForward, double rampBack, double rampTurn)> onAccelerationChanged;
  std::function<void(double forward, double back, double right, double left)> onStopChanged;

  bool wasd() const { return wasd_; }
  // A different value drops the frozen and held ranges.
  void setWasd(bool wasd);
  // The live pose; a pose also joins the trail (at most the 90 newest).
  const std::optional<PadDegrees>& value() const { return value_; }
  void setValue(std::optional<PadDegrees> pose);
  const std::deque<PadDegrees>& trail() const { return trail_; }
  void clearTrail() { trail_.clear(); }
  // Lets the ranges fit the values again.
  void refit();

  std::optional<Side> dragging() const { return dragging_; }
  const std::optional<PadDegrees>& frozenRange() const { return frozenRange_; }
  const std::optional<PadDegrees>& heldRange() const { return heldRange_; }

  // Derived values.
  static ViewRect padRect(const ViewRect& bounds) { return bounds.insetBy(inset, inset); }
  std::optional<PadSides> stopBox() const;
  double rangeX() const;
  double rangeY() const;
  // A default Settings with the pad's edges, ramps and shape.
  Settings padSettings() const;
  // The scroll speed fraction at a pose: 0 inside the edges, 1 at full speed.
  double speed(double x, double y) const;
  // Whether a pose lies beyond the edge curve.
  bool beyondEdges(PadDegrees pose) const;

  // Mapping; to points clamps to the ranges, to degrees does not.
  ViewPoint toPoints(const ViewRect& bounds, PadDegrees d) const;
  PadDegrees toDegrees(const ViewRect& bounds, ViewPoint p) const;
  // A handle's place; none for a stop side without stops.
  std::optional<PadDegrees> anchorDegrees(Side side) const;
  ViewPoint anchor(const ViewRect& bounds, Side side) const;

  // The handles hit testing offers: edges; ramps unless WASD; stops when present.
  std::vector<Side> handles() const;
  std::optional<Side> hitHandle(const ViewRect& bounds, ViewPoint p) const;
  // Without a hit, the side the zone of p chooses (never a stop).
  Side zoneSide(const ViewRect& bounds, ViewPoint p) const;
  // Each offered handle's square and whether its cursor resizes up and down.
  std::vector<std::pair<ViewRect, bool>> cursorRects(const ViewRect& bounds) const;

  // Pointer events; each returns whether the view must redraw.
  bool mouseDown(const ViewRect& bounds, ViewPoint p);
  bool mouseDragged(const ViewRect& bounds, ViewPoint p);
  bool mouseUp();
  // The keyboard: moves a handle by whole steps (one shown degree of lean up, one
  // degree of turn right), by the same rules as a drag from its place.
  void nudge(Side side, int right, int up);

  static bool isVertical(Side side);
  static bool isEdge(Side side);
  static bool isStop(Side side);
  // "Forward edge", "Acceleration forward", "Stop forward", for accessible names.
  static std::string handleName(Side side);
  // The handle's number as the pad shows it, in degrees.
  double shownValue(Side side) const;

  // "↑ 12°  → 3°  57%": the live readout of a pose at a speed fraction.
  static std::string readout(PadDegrees pose, double speed, double leanScale);

 private:
  void beginDrag(Side side);
  void endDrag();
  void apply(PadDegrees d);
  double lean(double v) const;

  bool wasd_ = false;
  std::optional<PadDegrees> value_;
  std::deque<PadDegrees> trail_;
  std::optional<Side> dragging_;
  std::optional<PadSides> fullAtDragStart_;
  std::optional<PadDegrees> frozenRange_;
  std::optional<PadDegrees> heldRange_;
};

}  // namespace oskavel
