/*
 * Builds one axes frame as JSON text and gives up the whole frame if a number is not finite.
 */
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/gamebridge/GameBridge.h"

namespace oskavel {

namespace {

// Four decimals, halves away from zero (std::round's rule).
double rounded4(double value) {
  return std::round(value * 10000.0) / 10000.0;
}

bool axesObject(const std::map<Axis, double>& table, nlohmann::json& out) {
  // Set first, so an empty table is written as {} and not as null.
  out = nlohmann::json::object();
  for (const auto& [axis, value] : table) {
    // The JSON library would write such a value as null instead of failing.
    if (!std::isfinite(value)) {
      return false;
    }
    out[std::string(rawValue(axis))] = rounded4(value);
  }
  return true;
}

}  // namespace

std::optional<std::string> GameBridge::payload(
    double t, bool connected, bool muted, bool recentering, const std::map<Axis, double>& axes,
    const std::map<Axis, double>& raw, const std::optional<std::vector<std::string>>& wasd) {
  if (!std::isfinite(t)) {
    return std::nullopt;
  }
  nlohmann::json frame = {{"type", "axes"},
                          {"t", t},
                          {"connected", connected},
                          {"muted", muted},
                          {"recentering", recentering}};
  // Each table is built directly in its slot of the frame; a refused one leaves it half filled, so
  // the frame is dropped.
  if (!axesObject(axes, frame["axes"]) || !axesObject(raw, frame["raw"])) {
    return std::nullopt;
  }
  // Without a value the key is left out altogether.
  if (wasd) {
    frame["wasd"] = *wasd;
  }
  try {
    return frame.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a key name that is not UTF-8
  }
}

}  // namespace oskavel
