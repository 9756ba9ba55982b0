#include "chair/protocol/LegTravelSteps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace oskavel {

namespace {

void smooth(std::optional<ShellPose>& filtered, std::optional<ShellPose>& anchor,
            const ShellPose& pose, double weight) {
  // The first pose seeds both, so travel is measured from it and not from zero.
  if (!filtered) {
    filtered = pose;
    anchor = pose;
    return;
  }
  filtered->pitch += weight * (pose.pitch - filtered->pitch);
  filtered->yaw += weight * (pose.yaw - filtered->yaw);
  filtered->roll += weight * (pose.roll - filtered->roll);
}

}  // namespace

void LegTravelSteps::reset() {
  filtered_ = {};
  anchor_ = {};
  lastT_.reset();
  carry_ = 0;
}

void LegTravelSteps::restart(double t) {
  filtered_ = {};
  anchor_ = {};
  anchorT_ = t;
}

StepDelta LegTravelSteps::feed(const MovementSample& sample) {
  if (sample.muted) {
    reset();
    return StepDelta::zero();
  }
  const double t = sample.t;
  if (!lastT_) {
    lastT_ = t;
    restart(t);
  } else {
    const double dt = t - *lastT_;
    lastT_ = t;
    if (dt <= 0 || dt > maxGap) {
      // Drops the poses and the window but not carry_, so part of a stride survives a gap; reset()
      // clears that too.
      restart(t);
    }
  }
  smooth(filtered_.left, anchor_.left, sample.left, smoothing);
  smooth(filtered_.right, anchor_.right, sample.right, smoothing);

  const double elapsed = t - anchorT_;
  if (elapsed < interval) {
    return StepDelta::zero();
  }
  double raw = 0;
  auto measure = [&](const std::optional<ShellPose>& filtered, std::optional<ShellPose>& anchor) {
    if (!filtered || !anchor) {
      return;
    }
    constexpr double radians = std::numbers::pi / 180.0;
    const double dp = (filtered->pitch - anchor->pitch) * radians * shellLength;
    const double dy = (filtered->yaw - anchor->yaw) * radians * shellLength;
    const double arc = std::sqrt(dp * dp + dy * dy);
    // With the defaults, a 0.1 s window needs an arc of 0.005 m, about 0.57 degrees of turn.
    if (arc / elapsed >= minSpeed) {
      raw += arc;
    }
    anchor = filtered;
  };
  measure(filtered_.left, anchor_.left);
  measure(filtered_.right, anchor_.right);
  anchorT_ = t;

  const double meters = travelScale_ * raw;
  const double total = carry_ + meters;
  int steps = 0;
  if (strideLength_ > 0) {
    // Clamped so that an absurdly short stride cannot overflow the count.
    const double whole = std::trunc(total / strideLength_);
    steps = static_cast<int>(std::clamp(whole, -1e9, 1e9));
  }
  // With a 0.7 m stride, 0.5 carried plus 1.0 new gives 2 steps and leaves 0.1.
  carry_ = total - strideLength_ * steps;
  return {steps, meters, raw};
}

}  // namespace oskavel
