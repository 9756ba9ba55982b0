#pragma once

#include <functional>

namespace oskavel {

class Engine;

// A question the device controller asks of the engine after every batch of frames
// it hands it, and once at once: has it left what the asker shows? A view of the
// engine (the Settings window's live pose, the tray icon's animation) that has caught
// up with it sleeps on one instead of polling: the yes wakes it, once, and it asks
// again when it has caught up again.
struct EngineWatch {
  // Asked under the controller's lock on the reader thread, with frames flowing up to
  // a hundred times a second: a few reads, nothing more.
  std::function<bool(const Engine&)> changedFrom;
  // Run once, on the main thread, after the first yes. A watch replaced or dropped by
  // its owner before then is not run.
  std::function<void()> changed;
};

}  // namespace oskavel
