// The axes as the scroll pad and the WASD keys read them, and the WASD thresholds.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SettingsLookup.h"

namespace oskavel {

using namespace settings_lookup;

AxisValues Engine::moveAxes() const {
  AxisValues axes = rawAxes_;
  for (Axis axis : {Axis::pitch, Axis::center}) {
    if (auto value = moveAxis(axis)) {
      axes[axis] = *value;
    }
  }
  return axes;
}

// One axis of moveAxes without building the table, for the output tick.
std::optional<double> Engine::moveAxis(Axis axis) const {
  auto raw = [&](Axis a) -> std::optional<double> {
    auto it = rawAxes_.find(a);
    return it == rawAxes_.end() ? std::nullopt : std::optional<double>(it->second);
  };
  auto pitch = raw(Axis::pitch);
  if (!pitch) {
    return raw(axis);
  }
  double r = raw(Axis::relPitch).value_or(0);
  if (axis == Axis::pitch) {
    // Pressing one knee down does not count as leaning.
    double e = std::max(std::fabs(*pitch) - std::fabs(r), 0.0);
    return *pitch >= 0 ? e : -e;
  }
  if (axis == Axis::center && settings.sideSki) {
    return settings.skiReversed ? r : -r;
  }
  return raw(axis);
}

double Engine::deg(std::optional<Axis> axis) const {
  if (!axis) {
    return 0;
  }
  double value = moveAxis(*axis).value_or(0);
  return isInverted(settings, *axis) ? -value : value;
}

WasdAxes Engine::wasdAxes() const {
  return {deg(settings.wasdForward), deg(settings.wasdSide)};
}

WasdEdges Engine::wasdEdges() const {
  return {std::max(settings.scrollEdgeY.positive, settings.wasdMinLean),
          std::max(settings.scrollEdgeY.negative, settings.wasdMinLean),
          std::max(settings.scrollEdgeX.positive, settings.wasdMinTurn),
          std::max(settings.scrollEdgeX.negative, settings.wasdMinTurn)};
}

double Engine::pastStop(double v, double pos, double gapPos, double neg, double gapNeg) {
  double p = gapPos > 0 ? pos + gapPos : pos;
  if (v > p) {
    return v - p;
  }
  double n = gapNeg > 0 ? neg + gapNeg : neg;
  if (v < -n) {
    return v + n;
  }
  return 0;
}

}  // namespace oskavel
