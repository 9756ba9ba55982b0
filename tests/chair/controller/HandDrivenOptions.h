#pragma once

#include <filesystem>
#include <functional>
#include <utility>

#include "chair/controller/OskavelController.h"

namespace oskavel {

// Options for a controller whose passes a test drives by hand: the test's clock, any
// free game-bridge port, no demo, and work for the main thread run at once.
inline OskavelControllerOptions handDrivenOptions(std::function<double()> clock,
                                                  std::filesystem::path wifiLogs = {}) {
  OskavelControllerOptions options;
  options.clock = std::move(clock);
  options.demo = false;
  options.gameBridgePort = 0;
  options.wifiLogFolder = std::move(wifiLogs);
  options.mainQueue = [](std::function<void()> block) { block(); };
  return options;
}

}  // namespace oskavel
