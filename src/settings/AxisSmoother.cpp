/*
 * Smooths each axis with a low-pass filter whose cut-off rises with the axis's estimated speed.
 * The state kept per axis is the last output and the last speed estimate, so samples must come in
 * time order.
 */
#include "settings/AxisSmoother.h"

#include <cmath>

namespace oskavel {

namespace {

constexpr double pi = 3.14159265358979323846;

// The weight of a new sample in a first-order low-pass at `cutoff` hertz.
double alpha(double cutoff, double dt) {
  // At a cut-off of 1 Hz and 0.01 s between samples, tau is about 0.159 and the new sample weighs
  // about 0.06.
  const double tau = 1 / (2 * pi * cutoff);
  return 1 / (1 + tau / dt);
}

}  // namespace

std::optional<double> AxisSmoother::smooth(std::optional<double> value, Axis axis, double dt) {
  if (!value) {
    states_.erase(axis);
    return std::nullopt;
  }
  auto it = states_.find(axis);
  if (it == states_.end()) {
    states_[axis] = {*value, 0};
    return value;
  }
  State& state = it->second;
  // Speed is measured from the last smoothed value, not the last raw one. `dt` must be above zero,
  // as it divides here.
  const double rawSpeed = (*value - state.value) / dt;
  const double speed = state.speed + alpha(speedCutoff, dt) * (rawSpeed - state.speed);
  // A speed of 100 degrees per second gives 1.2 + 0.04 * 100 = 5.2 Hz.
  const double cutoff = minCutoff + beta * std::fabs(speed);
  const double output = state.value + alpha(cutoff, dt) * (*value - state.value);
  state = {output, speed};
  return output;
}

}  // namespace oskavel
