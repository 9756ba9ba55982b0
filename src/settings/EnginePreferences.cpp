/*
 * Turns the stored preferences into engine state. The readers for mode, edges and stop gaps each
 * start from a default and let a stored value replace it; apply calls them and writes the results
 * over the engine's mode, speed and settings. Nothing is cached, so a changed preference reaches
 * the engine at the next apply.
 */
#include "settings/EnginePreferences.h"

namespace oskavel {

const std::array<std::string, EdgeValues::count> EnginePreferences::edgeKeys{
    "edgeForward",  "edgeBack",     "edgeRight",     "edgeLeft",     "edgeRamp",
    "edgeRampBack", "edgeRampSide", "edgeTurnRight", "edgeTurnLeft", "edgeRampTurn",
};

const std::array<std::string, 4> EnginePreferences::stopKeys{"stopForward", "stopBack", "stopRight",
                                                             "stopLeft"};

const EdgeValues EnginePreferences::defaultEdges{Settings{}};

Mode EnginePreferences::mode(const Defaults& defaults) {
  if (auto text = defaults.stringValue("mode")) {
    if (auto mode = modeFromRawValue(*text)) {
      return *mode;
    }
  }
  return Mode::scroll;
}

EdgeValues EnginePreferences::edges(const Defaults& defaults) {
  EdgeValues edges = defaultEdges;
  for (size_t i = 0; i < EdgeValues::count; ++i) {
    std::string key = edgeKeys[i];
    // Indexes 5 and 6 are the back and side ramps. With only "edgeRamp" stored as 20, entries 4, 5
    // and 6 all become 20; with none of the three stored, each keeps its own default.
    if (!defaults.has(key) && (i == 5 || i == 6)) {
      key = "edgeRamp";
    }
    if (defaults.has(key)) {
      edges[i] = defaults.doubleValue(key);
    }
  }
  return edges;
}

std::array<double, 4> EnginePreferences::stopGaps(const Defaults& defaults) {
  const Settings factory;
  const std::array<double, 4> gaps{factory.stopForward, factory.stopBack, factory.stopRight,
                                   factory.stopLeft};
  std::array<double, 4> result = gaps;
  for (size_t i = 0; i < stopKeys.size(); ++i) {
    if (defaults.has(stopKeys[i])) {
      result[i] = defaults.doubleValue(stopKeys[i]);
    }
  }
  return result;
}

void EnginePreferences::apply(const Defaults& defaults, Engine& engine) {
  const auto gaps = stopGaps(defaults);
  const EdgeValues e = edges(defaults);

  engine.setMode(mode(defaults));
  const double speed = defaults.doubleValue("speed");
  // Zero, negative and NaN speeds all fail this test and give the neutral factor 1.
  engine.speedFactor = speed > 0 ? speed : 1.0;

  Settings& s = engine.settings;
  s.reverseScroll = defaults.has("reverseScroll") ? defaults.boolValue("reverseScroll") : true;
  s.sideSki = defaults.boolValue("sideSki");
  s.skiReversed = defaults.boolValue("skiReversed");
  s.zoomWithScroll = defaults.boolValue("zoomWithScroll");
  // Zoom is on only when the key is stored as false; without the key it is off.
  s.zoomEnabled = defaults.has("zoomDisabled") && !defaults.boolValue("zoomDisabled");

  s.scrollEdgeY = {e.forward, e.back};
  s.scrollEdgeX = {e.turnRight, e.turnLeft};
  s.rotateEdge = {e.right, e.left};
  s.scrollRampY = {e.rampForward, e.rampBack};
  // One stored number fills both halves, which is why EdgeValues reads back only the positive one.
  s.scrollRampX = {e.rampTurn, e.rampTurn};
  s.rotateRamp = {e.rampSide, e.rampSide};

  s.hardStop = true;
  s.stopForward = gaps[0];
  s.stopBack = gaps[1];
  s.stopRight = gaps[2];
  s.stopLeft = gaps[3];
}

}  // namespace oskavel
