#pragma once

#include <memory>

#include "engine/core/Engine.h"
#include "support/engine/RecordingSink.h"

namespace oskavel::test {

// A frame of a user whose shells carry the seat's turn along, as a real seat does:
// with the seat share learned as 1 the engine sees the given yaws after compensation.
inline OskavelFrame seatedFrame(double leftPitch, double leftYaw, double rightPitch,
                                double rightYaw, double seat = 0, double leftRoll = 0,
                                double rightRoll = 0) {
  return {{leftPitch, leftYaw + seat, leftRoll, rightPitch, rightYaw + seat, rightRoll, seat},
          "plain"};
}

// A lean of both shells together: pitch and yaw are the axes' values (twice each shell's).
inline OskavelFrame leanFrame(double pitch, double yaw = 0, double seat = 0) {
  return seatedFrame(pitch / 2, yaw / 2, pitch / 2, yaw / 2, seat);
}

// An engine with a recording sink that has taken its neutral pose at zero.
struct EngineRig {
  explicit EngineRig(Settings settings = {}, Mode mode = Mode::scroll)
      : engine(std::move(settings)), sink(std::make_shared<RecordingSink>()) {
    engine.sink = sink;
    engine.setMode(mode);
    for (int64_t i = 0; i < engine.settings.recenterFrames; ++i) {
      engine.handle(leanFrame(0));
    }
  }

  // Hands the same frame to the engine n times.
  void hold(const OskavelFrame& frame, int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine.handle(frame);
    }
  }

  Engine engine;
  std::shared_ptr<RecordingSink> sink;
};

}  // namespace oskavel::test
