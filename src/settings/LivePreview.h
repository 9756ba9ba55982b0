#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "settings/AxisSmoother.h"
#include "settings/EdgePadModel.h"

namespace oskavel {

// One pass of the Scroll tab's live view, without widgets: the engine's axes are
// smoothed per axis, the range reached per axis is widened, and what the pad, the
// meter and the live line show is worked out.
class LivePreview {
 public:
  // What one pass shows.
  struct Frame {
    std::optional<PadDegrees> padValue;  // seat turn and lean; none when either is missing
    std::optional<double> meterValue;    // knee rotation
    std::string line;                    // the live line under the meter
  };

  // The shortest and longest step one pass assumes, in seconds.
  static constexpr double minStep = 0.001;
  static constexpr double maxStep = 0.1;

  explicit LivePreview(double now) : lastPoll_(now) {}

  // `now` in seconds of a steady clock; `displayScale` turns yaw into shown degrees.
  Frame pass(const AxisValues& axes, double now, double displayScale);
  // Forgets the ranges reached (the filters keep their state).
  void clearSeen() { seen_.clear(); }
  std::optional<SeenRange> seen(Axis axis) const;
  double lastStep() const { return lastStep_; }
  const AxisSmoother& smoother() const { return smoother_; }

  // "Now: +4°    Range seen: −3° … +12°" (a value that rounds to 0 reads "+0°").
  static std::string line(double now, SeenRange seen);
  static const char* const waitingLine;

 private:
  void widen(Axis axis, double v);

  std::map<Axis, SeenRange> seen_;
  AxisSmoother smoother_;
  double lastPoll_;
  double lastStep_ = 0;
};

}  // namespace oskavel
