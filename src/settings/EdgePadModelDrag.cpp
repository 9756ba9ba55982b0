// The pad's drags and keyboard steps, and the texts that name its handles.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "settings/DegreeText.h"
#include "settings/EdgePadModel.h"
#include "settings/Preferences.h"

namespace oskavel {

namespace {

// To the nearest whole number, halves away from zero.
double n(double v) {
  return std::round(v);
}

constexpr const PrefRange& edgeRange = Preferences::padEdgeRange;
constexpr const PrefRange& rampRange = Preferences::rampRange;

}  // namespace

// Snaps an engine lean to a whole shown degree, at least one, and returns it in engine degrees. At
// a scale of 0.5, 31.4 becomes 15.7, then 16, then 32, while 0.6 ends at 2. leanScale must not be
// zero.
double EdgePadModel::lean(double v) const {
  return std::max(1.0, n(v * leanScale)) / leanScale;
}

bool EdgePadModel::mouseDown(const ViewRect& bounds, ViewPoint p) {
  if (!padRect(bounds).contains(p)) {
    return false;
  }
  // Captured before apply() changes a value, so that the scale under the pointer does not shift as
  // the edges and ramps move.
  frozenRange_ = PadDegrees{rangeX(), rangeY()};
  const auto side = hitHandle(bounds, p);
  beginDrag(side ? *side : zoneSide(bounds, p));
  // The press itself already moves the chosen side to the pointer, even when no handle was hit.
  apply(toDegrees(bounds, p));
  return true;
}

bool EdgePadModel::mouseDragged(const ViewRect& bounds, ViewPoint p) {
  if (!dragging_) {
    return false;
  }
  // Points outside the pad are accepted once a drag has begun; the limits in apply() bound the
  // result.
  apply(toDegrees(bounds, p));
  return true;
}

bool EdgePadModel::mouseUp() {
  // Without a drag in progress this still drops the held range.
  endDrag();
  return true;
}

void EdgePadModel::nudge(Side side, int rightSteps, int upSteps) {
  const auto from = anchorDegrees(side);
  if (!from) {
    return;
  }
  frozenRange_ = PadDegrees{rangeX(), rangeY()};
  beginDrag(side);
  // One step up is one shown degree, so at a scale of 0.5 it adds 2 engine degrees. Steps are
  // directions on the pad, not growth: moving the back handle up from y = -22 to -20 makes the
  // back edge smaller. apply() reads only the axis that its side uses.
  apply({from->x + rightSteps, from->y + upSteps / leanScale});
  endDrag();
}

void EdgePadModel::beginDrag(Side side) {
  // Keeps the points of full speed from before the drag. Working from them rather than from the
  // current ramps lets the ramp regain its length when an edge is dragged out and back.
  fullAtDragStart_ =
      PadSides{forward + rampForward, back + rampBack, right + rampTurn, left + rampTurn};
  dragging_ = side;
}

void EdgePadModel::endDrag() {
  // After a ramp or stop drag the scale stays; after an edge drag it fits at once.
  if (dragging_ && !isEdge(*dragging_)) {
    heldRange_ = frozenRange_;
  } else {
    heldRange_.reset();
  }
  dragging_.reset();
  frozenRange_.reset();
  fullAtDragStart_.reset();
}

void EdgePadModel::apply(PadDegrees d) {
  // Needs beginDrag() first: both dragging_ and fullAtDragStart_ are dereferenced unchecked.
  const Side side = *dragging_;
  const double x = d.x;
  const double y = d.y;
  if (isStop(side)) {
    if (!stopGap) {
      return;
    }
    PadSides gap = *stopGap;
    double v = 0;
    switch (side) {
      case Side::stopForward:
        // The gap counts from the edge or from the smallest lean that presses a key, whichever is
        // further out. Back and left negate the coordinate so that outward is positive there too.
        v = y - std::max(forward, wasdMinLean);
        gap.forward = lean(Preferences::stopForward.range.within(v));
        break;
      case Side::stopBack:
        v = -y - std::max(back, wasdMinLean);
        gap.back = lean(Preferences::stopBack.range.within(v));
        break;
      case Side::stopRight:
        v = x - std::max(right, wasdMinTurn);
        gap.right = n(Preferences::stopRight.range.within(v));
        break;
      default:
        v = -x - std::max(left, wasdMinTurn);
        gap.left = n(Preferences::stopLeft.range.within(v));
        break;
    }
    // Snapping makes many pointer moves land on the same gap; only a real change is stored and
    // reported.
    if (gap != *stopGap) {
      stopGap = gap;
      if (onStopChanged) {
        onStopChanged(gap.forward, gap.back, gap.right, gap.left);
      }
    }
    return;
  }

  const std::array<double, 7> before{forward, back, right, left, rampForward, rampBack, rampTurn};
  const PadSides full = *fullAtDragStart_;
  switch (side) {
    case Side::forward:
      forward = lean(edgeRange.within(y));
      // Uses the edge just set above, so the order matters: the ramp takes up what the edge gave
      // away and full speed stays in place, as far as limits and snapping allow.
      rampForward = lean(rampRange.within(full.forward - forward));
      break;
    case Side::back:
      back = lean(edgeRange.within(-y));
      rampBack = lean(rampRange.within(full.back - back));
      break;
    case Side::right:
      right = n(edgeRange.within(x));
      // With right and rampTurn both at 10, full speed is at 20, so moving the edge to 14 asks for
      // a ramp of 6. The left side shares that ramp, so its point of full speed moves as well.
      rampTurn = n(rampRange.within(full.right - right));
      break;
    case Side::left:
      left = n(edgeRange.within(-x));
      rampTurn = n(rampRange.within(full.left - left));
      break;
    // A ramp may always reach 60 past its edge, or to the end of the pad's range, but
    // never past the ramps' own end: the range grows with the ramps, so drag after drag
    // would otherwise grow them without end.
    case Side::accForward:
      // With forward at 30, a rangeY of 80 leaves only 50, so the cap is 60; a rangeY of 100
      // raises it to 70. rampRange still applies after that.
      rampForward =
          lean(rampRange.within(std::min(y - forward, std::max(60.0, rangeY() - forward))));
      break;
    case Side::accBack:
      rampBack = lean(rampRange.within(std::min(-y - back, std::max(60.0, rangeY() - back))));
      break;
    case Side::accRight:
      rampTurn = n(rampRange.within(std::min(x - right, std::max(60.0, rangeX() - right))));
      break;
    default:
      rampTurn = n(rampRange.within(std::min(-x - left, std::max(60.0, rangeX() - left))));
      break;
  }
  const std::array<double, 7> after{forward, back, right, left, rampForward, rampBack, rampTurn};
  if (after == before) {
    return;
  }
  // An edge drag reports through onEdgesChanged alone, even when it changed a ramp too.
  if (isEdge(side)) {
    if (onEdgesChanged) {
      onEdgesChanged(forward, back, right, left);
    }
  } else if (onAccelerationChanged) {
    onAccelerationChanged(rampForward, rampBack, rampTurn);
  }
}

std::string EdgePadModel::handleName(Side side) {
  static const char* const names[] = {
      "Forward edge",         "Back edge",         "Right edge",         "Left edge",
      "Acceleration forward", "Acceleration back", "Acceleration right", "Acceleration left",
      "Stop forward",         "Stop back",         "Stop right",         "Stop left",
  };
  // Indexed by the enum's value, so the names must stay in the order of Side.
  return names[static_cast<int>(side)];
}

double EdgePadModel::shownValue(Side side) const {
  switch (side) {
    case Side::forward:
      return forward * leanScale;
    case Side::back:
      return back * leanScale;
    case Side::right:
      return right;
    case Side::left:
      return left;
    case Side::accForward:
      return rampForward * leanScale;
    case Side::accBack:
      return rampBack * leanScale;
    case Side::accRight:
    case Side::accLeft:
      return rampTurn;
    case Side::stopForward:
      // A stop handle without stop gaps has the value 0.
      return stopGap ? stopGap->forward * leanScale : 0;
    case Side::stopBack:
      return stopGap ? stopGap->back * leanScale : 0;
    case Side::stopRight:
      return stopGap ? stopGap->right : 0;
    case Side::stopLeft:
      return stopGap ? stopGap->left : 0;
  }
  return 0;
}

std::string EdgePadModel::readout(PadDegrees pose, double speed, double leanScale) {
  // Takes the value already rounded, so a turn of -0.4 gets the two-way arrow and 0 instead of a
  // left arrow. The arrow carries the sign, hence the absolute value.
  auto part = [](double rounded, const char* zero, const char* plus, const char* minus) {
    if (rounded == 0) {
      return std::string(zero) + " 0\u00B0";
    }
    return std::string(rounded > 0 ? plus : minus) + " " + DegreeText::whole(std::fabs(rounded));
  };
  std::string text = part(n(pose.y * leanScale), "\u2195", "\u2191", "\u2193") + "  " +
                     part(n(pose.x), "\u2194", "\u2192", "\u2190");
  // Inside the edges the percentage is left out altogether; a speed of 0.573 adds 57%.
  if (speed > 0) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "  %.0f%%", speed * 100);
    text += percent;
  }
  return text;
}

}  // namespace oskavel
