/*
 * Holds the scroll pad's numbers and turns them into geometry: how many degrees the pad shows,
 * where a pose or handle lies in the view, and which handle a point means. The edges, ramps and
 * stop gaps feed stopBox and the two ranges, and toPoints and toDegrees scale the pad by those
 * ranges. A frozen range overrides the fit during a drag; a held one sets its base afterwards,
 * until refit or the end of an edge drag clears it. Hit testing, zones and cursors share this
 * mapping, so a change to the ranges moves them together.
 */
#include "settings/EdgePadModel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace oskavel {

const double EdgePadModel::wasdMinLean = Settings{}.wasdMinLean;
const double EdgePadModel::wasdMinTurn = Settings{}.wasdMinTurn;

EdgePadModel::EdgePadModel() : shape(Settings{}.scrollShape) {}

void EdgePadModel::setWasd(bool wasd) {
  if (wasd == wasd_) {
    return;
  }
  wasd_ = wasd;
  // The ranges leave the ramps out under WASD, so an old scale no longer fits. The early return
  // above keeps a held scale when the same value is set again.
  refit();
}

void EdgePadModel::setValue(std::optional<PadDegrees> pose) {
  value_ = pose;
  if (!pose) {
    return;
  }
  trail_.push_back(*pose);
  while (trail_.size() > maxTrail) {
    trail_.pop_front();
  }
}

void EdgePadModel::refit() {
  heldRange_.reset();
  frozenRange_.reset();
}

std::optional<PadSides> EdgePadModel::stopBox() const {
  if (!stopGap) {
    return std::nullopt;
  }
  return PadSides{stopGap->forward + std::max(forward, wasdMinLean),
                  stopGap->back + std::max(back, wasdMinLean),
                  stopGap->right + std::max(right, wasdMinTurn),
                  stopGap->left + std::max(left, wasdMinTurn)};
}

double EdgePadModel::rangeX() const {
  if (frozenRange_) {
    return frozenRange_->x;
  }
  const double ramp = wasd_ ? 0 : rampTurn;
  const double extent = std::max(right, left) + ramp;
  const auto box = stopBox();
  const double stops = box ? std::max(box->right, box->left) : 0;
  // A fresh fit adds about a third of the extent as room: edge 10 plus ramp 10 gives 26.4 without
  // stops. The 6 keeps the range above zero, since toPoints divides by it.
  const double base = heldRange_ ? heldRange_->x : std::max({6.0, 1.32 * extent, 1.2 * stops});
  // This matters only with a held range, which may grow but not shrink: held at 26.4, an extent of
  // 30 widens it to 32.4.
  return std::max({base, 1.08 * extent, 1.08 * stops});
}

double EdgePadModel::rangeY() const {
  if (frozenRange_) {
    return frozenRange_->y;
  }
  const double forwardRamp = wasd_ ? 0 : rampForward;
  const double backRamp = wasd_ ? 0 : rampBack;
  const double extent = std::max(forward + forwardRamp, back + backRamp);
  const auto box = stopBox();
  const double stops = box ? std::max(box->forward, box->back) : 0;
  const double base = heldRange_ ? heldRange_->y : std::max({6.0, 1.32 * extent, 1.2 * stops});
  return std::max({base, 1.08 * extent, 1.08 * stops});
}

Settings EdgePadModel::padSettings() const {
  Settings settings;
  settings.scrollEdgeY = {forward, back};
  settings.scrollEdgeX = {right, left};
  settings.scrollRampY = {rampForward, rampBack};
  settings.scrollRampX = {rampTurn, rampTurn};
  settings.scrollShape = shape;
  return settings;
}

double EdgePadModel::speed(double x, double y) const {
  const Point fractions = Engine::scrollPad(x, y, padSettings());
  return std::min(1.0, std::max(std::fabs(fractions.x), std::fabs(fractions.y)));
}

bool EdgePadModel::beyondEdges(PadDegrees pose) const {
  const double p = std::max(1.0, shape);
  const double v = std::max(0.5, pose.x >= 0 ? right : left);
  const double w = std::max(0.5, pose.y >= 0 ? forward : back);
  // A superellipse through the edges, using the two edges on the pose's side. With shape 2, right
  // 10 and forward 30, the pose (6, 21) gives 0.36 + 0.49 and is inside; (6, 27) gives 0.36 + 0.81
  // and is beyond.
  return std::pow(std::fabs(pose.x) / v, p) + std::pow(std::fabs(pose.y) / w, p) > 1;
}

ViewPoint EdgePadModel::toPoints(const ViewRect& bounds, PadDegrees d) const {
  const ViewRect r = padRect(bounds);
  const double rx = rangeX();
  const double ry = rangeY();
  // With a range of 20, a turn of 10 lies at 30 / 40, three quarters of the width; a turn of 50
  // stays on the rim.
  return {r.minX() + r.width * (std::clamp(d.x, -rx, rx) + rx) / (2 * rx),
          r.minY() + r.height * (std::clamp(d.y, -ry, ry) + ry) / (2 * ry)};
}

PadDegrees EdgePadModel::toDegrees(const ViewRect& bounds, ViewPoint p) const {
  const ViewRect r = padRect(bounds);
  // Without the clamp, a point outside the pad gives degrees beyond the range, which lets a ramp
  // be dragged past the scale shown.
  return {((p.x - r.minX()) / r.width * 2 - 1) * rangeX(),
          ((p.y - r.minY()) / r.height * 2 - 1) * rangeY()};
}

std::optional<PadDegrees> EdgePadModel::anchorDegrees(Side side) const {
  switch (side) {
    case Side::forward:
      return PadDegrees{0, forward};
    case Side::back:
      return PadDegrees{0, -back};
    case Side::right:
      return PadDegrees{right, 0};
    case Side::left:
      return PadDegrees{-left, 0};
    case Side::accForward:
      return PadDegrees{0, forward + rampForward};
    case Side::accBack:
      return PadDegrees{0, -(back + rampBack)};
    case Side::accRight:
      return PadDegrees{right + rampTurn, 0};
    case Side::accLeft:
      return PadDegrees{-(left + rampTurn), 0};
    default:
      break;
  }
  const auto box = stopBox();
  if (!box) {
    return std::nullopt;
  }
  switch (side) {
    case Side::stopForward:
      // Half way along the side, since the axis itself belongs to the edge and ramp handles.
      return PadDegrees{box->right / 2, box->forward};
    case Side::stopBack:
      return PadDegrees{box->right / 2, -box->back};
    case Side::stopRight:
      return PadDegrees{box->right, box->forward / 2};
    default:
      return PadDegrees{-box->left, box->forward / 2};
  }
}

ViewPoint EdgePadModel::anchor(const ViewRect& bounds, Side side) const {
  return toPoints(bounds, anchorDegrees(side).value_or(PadDegrees{}));
}

std::vector<EdgePadModel::Side> EdgePadModel::handles() const {
  std::vector<Side> sides{Side::forward, Side::back, Side::right, Side::left};
  if (!wasd_) {
    sides.insert(sides.end(), {Side::accForward, Side::accBack, Side::accRight, Side::accLeft});
  }
  if (stopGap) {
    sides.insert(sides.end(), stopSides.begin(), stopSides.end());
  }
  return sides;
}

std::optional<EdgePadModel::Side> EdgePadModel::hitHandle(const ViewRect& bounds,
                                                          ViewPoint p) const {
  std::optional<Side> best;
  double bestDistance = 0;
  for (Side side : handles()) {
    const ViewPoint a = anchor(bounds, side);
    if (!ViewRect::around(a, handleSquare).contains(p)) {
      continue;
    }
    const double distance = std::hypot(p.x - a.x, p.y - a.y);
    // The squares can overlap, so the nearest centre wins. On a tie the earlier handle stays:
    // edges before ramps before stops.
    if (!best || distance < bestDistance) {
      best = side;
      bestDistance = distance;
    }
  }
  return best;
}

EdgePadModel::Side EdgePadModel::zoneSide(const ViewRect& bounds, ViewPoint p) const {
  const PadDegrees d = toDegrees(bounds, p);
  const double x = std::clamp(d.x, -rangeX(), rangeX());
  const double y = std::clamp(d.y, -rangeY(), rangeY());
  const double v = x >= 0 ? right : left;
  const double w = y >= 0 ? forward : back;
  // Each distance is measured in lengths of its own edge: with right 10 and forward 30, the point
  // (5, 20) gives 0.67 for lean against 0.5 for turn and picks lean. A tie goes to lean.
  if (std::fabs(y) / std::max(0.5, w) >= std::fabs(x) / std::max(0.5, v)) {
    if (wasd_) {
      return y >= 0 ? Side::forward : Side::back;
    }
    const double ramp = y >= 0 ? rampForward : rampBack;
    // The boundary lies half way up the ramp, at 37.5 for an edge of 30 and a ramp of 15.
    if (std::fabs(y) > w + ramp / 2) {
      return y >= 0 ? Side::accForward : Side::accBack;
    }
    return y >= 0 ? Side::forward : Side::back;
  }
  if (wasd_) {
    return x >= 0 ? Side::right : Side::left;
  }
  if (std::fabs(x) > v + rampTurn / 2) {
    return x >= 0 ? Side::accRight : Side::accLeft;
  }
  return x >= 0 ? Side::right : Side::left;
}

std::vector<std::pair<ViewRect, bool>> EdgePadModel::cursorRects(const ViewRect& bounds) const {
  std::vector<std::pair<ViewRect, bool>> rects;
  for (Side side : handles()) {
    // The same squares as in hitHandle, so the cursor changes where a handle can be caught.
    rects.emplace_back(ViewRect::around(anchor(bounds, side), handleSquare), isVertical(side));
  }
  return rects;
}

bool EdgePadModel::isVertical(Side side) {
  switch (side) {
    case Side::forward:
    case Side::back:
    case Side::accForward:
    case Side::accBack:
    case Side::stopForward:
    case Side::stopBack:
      return true;
    default:
      return false;
  }
}

bool EdgePadModel::isEdge(Side side) {
  return side == Side::forward || side == Side::back || side == Side::right || side == Side::left;
}

bool EdgePadModel::isStop(Side side) {
  return std::find(stopSides.begin(), stopSides.end(), side) != stopSides.end();
}

}  // namespace oskavel
