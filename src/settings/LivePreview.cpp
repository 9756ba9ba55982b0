/*
 * Turns one reading of the engine's axes into what the live view shows. A pass clamps the time
 * since the last one, smooths the axes with that step and widens the ranges seen with the smoothed
 * values, not the raw ones. The ranges build up from pass to pass until clearSeen, while the frame
 * starts empty each time; without a yaw value its line is the waiting text.
 */
#include "settings/LivePreview.h"

#include <algorithm>

#include "settings/DegreeText.h"

namespace oskavel {

const char* const LivePreview::waitingLine =
    "Now: \u2014   (connect Oskavel, or wait for it to recenter)";

namespace {

std::optional<double> valueOf(const AxisValues& axes, Axis axis) {
  auto it = axes.find(axis);
  return it == axes.end() ? std::nullopt : std::optional<double>(it->second);
}

}  // namespace

LivePreview::Frame LivePreview::pass(const AxisValues& axes, double now, double displayScale) {
  // A pause of 5 s counts as 0.1 s and a clock that stands still as 0.001 s, so the filters get
  // neither a huge step nor a zero one.
  lastStep_ = std::clamp(now - lastPoll_, minStep, maxStep);
  lastPoll_ = now;
  Frame frame;

  // Both filters advance on every pass, also when the other axis is missing.
  const auto x = smoother_.smooth(valueOf(axes, Axis::center), Axis::center, lastStep_);
  const auto y = smoother_.smooth(valueOf(axes, Axis::pitch), Axis::pitch, lastStep_);
  if (x && y) {
    frame.padValue = PadDegrees{*x, *y};
    widen(Axis::center, *x);
    widen(Axis::pitch, *y);
  }

  frame.meterValue = smoother_.smooth(valueOf(axes, Axis::yaw), Axis::yaw, lastStep_);
  if (!frame.meterValue) {
    frame.line = waitingLine;
    return frame;
  }
  widen(Axis::yaw, *frame.meterValue);
  // The widen just above has put yaw in the map, so at() finds it.
  const SeenRange range = seen_.at(Axis::yaw);
  frame.line =
      line(*frame.meterValue * displayScale, {range.lo * displayScale, range.hi * displayScale});
  return frame;
}

std::optional<SeenRange> LivePreview::seen(Axis axis) const {
  auto it = seen_.find(axis);
  return it == seen_.end() ? std::nullopt : std::optional<SeenRange>(it->second);
}

void LivePreview::widen(Axis axis, double v) {
  auto [it, added] = seen_.try_emplace(axis, SeenRange{v, v});
  if (!added) {
    it->second = {std::min(it->second.lo, v), std::max(it->second.hi, v)};
  }
}

std::string LivePreview::line(double now, SeenRange seen) {
  return "Now: " + DegreeText::signedWhole(now) +
         "    Range seen: " + DegreeText::signedWhole(seen.lo) + " \u2026 " +
         DegreeText::signedWhole(seen.hi);
}

}  // namespace oskavel
