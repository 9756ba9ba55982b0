#pragma once

#include <array>
#include <memory>
#include <utility>

#include "HandDrivenOptions.h"
#include "OskavelControllerTestAccess.h"
#include "chair/keys/KeyStore.h"
#include "engine/core/Engine.h"
#include "support/common/TempDir.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {

// A controller whose frames and 120 Hz passes a test drives by hand on a clock of its
// own, the chair's link up.
class HandDrivenController {
 public:
  using Access = OskavelControllerTestAccess;

  // The engine's output goes into `sink`, which is kept until after the controller.
  void outputInto(std::shared_ptr<InputSink> sink) {
    heldSink = std::move(sink);
    engine.sink = heldSink;
  }
  // Makes the controller once the engine is set up as the test wants it.
  void start() {
    controller = std::make_unique<OskavelController>(engine, keyStore, defaults,
                                                     handDrivenOptions([this] { return clock; }));
    Access::linkUp(*controller, link);
  }

  void frame(double t, const std::array<double, 7>& angles) {
    clock = t;
    Access::feed(*controller, link, {OskavelEvent::frame({angles, "plain"})});
  }
  void pass(double t, bool onSchedule) {
    clock = t;
    Access::fullPass(*controller, state, t, 0, 0, onSchedule);
  }

  TempDir dir;
  MemoryDefaults defaults;
  KeyStore keyStore{dir.path()};
  Engine engine;
  double clock = 0;
  RecordingSerialLink link;
  std::shared_ptr<InputSink> heldSink;
  std::unique_ptr<OskavelController> controller;
  Access::OutputState state = Access::outputState(0);
};

}  // namespace oskavel
