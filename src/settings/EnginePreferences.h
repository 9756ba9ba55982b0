#pragma once

#include <array>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Mode.h"
#include "platform/Defaults.h"
#include "settings/EdgeValues.h"

namespace oskavel {

// The user's engine choices in the preferences: their keys, the values they take
// when absent, and how they become the engine's mode, speed and settings.
struct EnginePreferences {
  // In EdgeValues index order.
  static const std::array<std::string, EdgeValues::count> edgeKeys;
  static const std::array<std::string, 4> stopKeys;
  // The edges of a default Settings value.
  static const EdgeValues defaultEdges;

  // "mode": exactly a raw value, else "Scroll & Zoom".
  static Mode mode(const Defaults& defaults);
  // The ten edges; "edgeRampBack" and "edgeRampSide" fall back to "edgeRamp".
  static EdgeValues edges(const Defaults& defaults);
  // Forward, back, right, left: the stored gap, else the factory one.
  static std::array<double, 4> stopGaps(const Defaults& defaults);

  // Every key read afresh and applied to the engine in one step (the caller holds
  // the controller's lock). Fields of the settings that no key names keep their values.
  static void apply(const Defaults& defaults, Engine& engine);
};

}  // namespace oskavel
