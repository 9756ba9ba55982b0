/*
 * Maps degrees to positions on the track and back, and moves the two edges. The drawing rectangles
 * and hit testing share track() and x(), so what is drawn and what can be grabbed stay aligned.
 * mouseDown chooses the dragged side, mouseDragged follows it until mouseUp, and drags and nudges
 * both finish in store, which reports the pair.
 */
#include "settings/EdgeMeterModel.h"

#include <algorithm>
#include <cmath>

#include "settings/DegreeText.h"

namespace oskavel {

// For bounds of 240 by 44 the track runs from x 8 to 232 and y 12 to 24, leaving a strip below it
// and room for labels above.
ViewRect EdgeMeterModel::track(const ViewRect& bounds) const {
  return {bounds.minX() + inset, bounds.minY() + trackHeight, bounds.width - 2 * inset,
          trackHeight};
}

// Needs range above zero, as it divides by it. With range 90, -30 gives 60 / 180, a third of the
// way along.
double EdgeMeterModel::fraction(double v) const {
  return (std::clamp(v, -range, range) + range) / (2 * range);
}

double EdgeMeterModel::x(const ViewRect& bounds, double v) const {
  const ViewRect t = track(bounds);
  return t.minX() + t.width * fraction(v);
}

ViewRect EdgeMeterModel::handleRect(const ViewRect& bounds, double v) const {
  const ViewRect t = track(bounds);
  return {x(bounds, v) - 8, t.minY() - 8, 16, t.height + 16};
}

ViewRect EdgeMeterModel::negativeZone(const ViewRect& bounds) const {
  const ViewRect t = track(bounds);
  return {t.minX(), t.minY(), x(bounds, -edgeNeg) - t.minX(), t.height};
}

ViewRect EdgeMeterModel::positiveZone(const ViewRect& bounds) const {
  const ViewRect t = track(bounds);
  const double from = x(bounds, edgePos);
  return {from, t.minY(), t.maxX() - from, t.height};
}

std::vector<ViewRect> EdgeMeterModel::cursorRects(const ViewRect& bounds) const {
  return {negativeZone(bounds).insetBy(0, -6).united(handleRect(bounds, -edgeNeg)),
          positiveZone(bounds).insetBy(0, -6).united(handleRect(bounds, edgePos))};
}

// The negative side is tested first and so wins where the grab areas overlap, as when both edges
// are at 0. Between the zones, the half of the track decides.
std::optional<EdgeMeterModel::Side> EdgeMeterModel::hit(const ViewRect& bounds, ViewPoint p) const {
  if (negativeZone(bounds).insetBy(0, -8).contains(p) || handleRect(bounds, -edgeNeg).contains(p)) {
    return Side::neg;
  }
  if (positiveZone(bounds).insetBy(0, -8).contains(p) || handleRect(bounds, edgePos).contains(p)) {
    return Side::pos;
  }
  if (track(bounds).insetBy(0, -8).contains(p)) {
    return p.x < x(bounds, 0) ? Side::neg : Side::pos;
  }
  return std::nullopt;
}

bool EdgeMeterModel::mouseDown(const ViewRect& bounds, ViewPoint p) {
  // A view narrower than its insets has no track to drag on.
  if (track(bounds).width <= 0) {
    return false;
  }
  dragging_ = hit(bounds, p);
  if (!dragging_) {
    return false;
  }
  dragStep(bounds, p);
  return true;
}

bool EdgeMeterModel::mouseDragged(const ViewRect& bounds, ViewPoint p) {
  if (!dragging_ || track(bounds).width <= 0) {
    return false;
  }
  dragStep(bounds, p);
  return true;
}

bool EdgeMeterModel::mouseUp() {
  dragging_.reset();
  return true;
}

void EdgeMeterModel::dragStep(const ViewRect& bounds, ViewPoint p) {
  const ViewRect t = track(bounds);
  const double along = (p.x - t.minX()) / t.width;
  // Inverse of x(): on a track from 8 to 232, p.x 64 is a quarter along and gives -45 at range 90.
  // Dragging an edge across the centre gives a negative magnitude, which becomes 0 below.
  const double v = std::clamp(2 * along * range - range, -range, range);
  double magnitude = *dragging_ == Side::neg ? -v : v;
  if (!(magnitude > 0)) {
    magnitude = 0;  // also for -0, which the label would print as "−-0°"
  }
  // Rounds in shown degrees: at scale 2, 10.3 shows as 20.6 and is stored as 10.5.
  store(*dragging_, std::round(magnitude * displayScale) / displayScale);
}

void EdgeMeterModel::nudge(Side side, int shownDegrees) {
  const double current = side == Side::neg ? edgeNeg : edgePos;
  // Rounding first puts an uneven edge back on whole degrees: 30.4 plus 1 becomes 31.
  const double shown = std::round(current * displayScale) + shownDegrees;
  store(side, std::clamp(shown / displayScale, 0.0, range));
}

void EdgeMeterModel::store(Side side, double magnitude) {
  (side == Side::neg ? edgeNeg : edgePos) = magnitude;
  if (onEdgesChanged) {
    onEdgesChanged(edgePos, edgeNeg);
  }
}

std::string EdgeMeterModel::negativeLabel() const {
  return "\u2212" + DegreeText::whole(edgeNeg * displayScale);
}

std::string EdgeMeterModel::positiveLabel() const {
  return "+" + DegreeText::whole(edgePos * displayScale);
}

bool EdgeMeterModel::valueBeyondEdge() const {
  // Strict comparisons: a value exactly on an edge is not beyond it.
  return value && (*value > edgePos || *value < -edgeNeg);
}

double EdgeMeterModel::labelLeft(const ViewRect& bounds, double x, double w) {
  return std::min(std::max(x - w / 2, bounds.minX()), bounds.maxX() - w);
}

}  // namespace oskavel
