/*
 * Looks up an axis's settings and falls back to neutral values when the axis has no entry: no dead
 * zone, no inversion, exponent 1.
 */
#pragma once

#include "engine/core/Settings.h"

// Lookups into Settings::axes shared by the engine's source files.
namespace oskavel::settings_lookup {

// The pointer leads into the settings' own map, so it must not outlive that entry.
inline const AxisCfg* cfgOf(const Settings& settings, Axis axis) {
  auto it = settings.axes.find(axis);
  return it == settings.axes.end() ? nullptr : &it->second;
}

inline double deadOf(const Settings& settings, Axis axis) {
  const AxisCfg* cfg = cfgOf(settings, axis);
  return cfg ? cfg->dead : 0;
}

inline bool isInverted(const Settings& settings, Axis axis) {
  const AxisCfg* cfg = cfgOf(settings, axis);
  return cfg && cfg->invert;
}

inline double exponentOf(const Settings& settings, std::optional<Axis> axis) {
  const AxisCfg* cfg = axis ? cfgOf(settings, *axis) : nullptr;
  return cfg ? cfg->exponent : 1;
}

}  // namespace oskavel::settings_lookup
