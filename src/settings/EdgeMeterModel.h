#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/ViewGeometry.h"

namespace oskavel {

// What the rotate meter shows and how its two edges are dragged, without a widget:
// the geometry of the track in the view's y-up coordinates, hit testing and the drag
// step. Degrees are those of the engine's yaw axis.
class EdgeMeterModel {
 public:
  enum class Side { pos, neg };

  static constexpr double inset = 8;
  static constexpr double trackHeight = 12;
  static constexpr double intrinsicHeight = 44;

  // Largest magnitude the track shows; values beyond sit on its ends.
  double range = 90;
  // From stored degrees to the degrees the labels show; also the step of a drag.
  double displayScale = 1;
  std::optional<double> value;
  double edgePos = 30;
  double edgeNeg = 30;  // a magnitude: the edge sits at -edgeNeg
  std::optional<double> seenMin;
  std::optional<double> seenMax;
  // (edgePos, edgeNeg) after every drag or keyboard step, also when nothing changed.
  std::function<void(double, double)> onEdgesChanged;

  std::optional<Side> dragging() const { return dragging_; }

  // Geometry over the view's bounds.
  ViewRect track(const ViewRect& bounds) const;
  double fraction(double v) const;
  double x(const ViewRect& bounds, double v) const;
  ViewRect handleRect(const ViewRect& bounds, double v) const;
  ViewRect negativeZone(const ViewRect& bounds) const;
  ViewRect positiveZone(const ViewRect& bounds) const;
  // Where each edge's left-right resize cursor shows, negative side first.
  std::vector<ViewRect> cursorRects(const ViewRect& bounds) const;

  // The side a press at p would drag, if any.
  std::optional<Side> hit(const ViewRect& bounds, ViewPoint p) const;

  // Pointer events; each returns whether the view must redraw.
  bool mouseDown(const ViewRect& bounds, ViewPoint p);
  bool mouseDragged(const ViewRect& bounds, ViewPoint p);
  bool mouseUp();
  // Moves an edge by whole shown degrees (the keyboard's step), within 0 ... range.
  void nudge(Side side, int shownDegrees);

  // "−30°" and "+30°": the edges as the labels show them (U+2212 for the minus).
  std::string negativeLabel() const;
  std::string positiveLabel() const;
  // Whether the live value lies beyond an edge (the dot turns green).
  bool valueBeyondEdge() const;
  // The left side of a label of width w centred on x, kept inside the bounds (the
  // upper limit wins when both cannot hold).
  static double labelLeft(const ViewRect& bounds, double x, double w);

 private:
  void dragStep(const ViewRect& bounds, ViewPoint p);
  void store(Side side, double magnitude);

  std::optional<Side> dragging_;
};

}  // namespace oskavel
