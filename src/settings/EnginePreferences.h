#pragma once

#include <array>

#include "engine/core/Engine.h"
#include "platform/Defaults.h"
#include "settings/EdgeValues.h"

namespace oskavel {

// How the engine's preferences (settings/Preferences.h) become the engine's mode,
// speed and settings.
struct EnginePreferences {
  // The edges of a default Settings value.
  static const EdgeValues defaultEdges;

  // The ten edges; "edgeRampBack" and "edgeRampSide" fall back to "edgeRamp".
  static EdgeValues edges(const Defaults& defaults);
  // Forward, back, right, left: the stored gap, else the factory one.
  static std::array<double, 4> stopGaps(const Defaults& defaults);

  // Every key read afresh and applied to the engine in one step (the caller holds
  // the controller's lock). Fields of the settings that no key names keep their values.
  static void apply(const Defaults& defaults, Engine& engine);
};

}  // namespace oskavel
