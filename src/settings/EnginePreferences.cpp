/*
 * Carries stored preferences over into a running engine, and reads edges and stop gaps for other
 * callers. Both readers walk a table of keys by index, so the tables' order must match the order
 * of the values they fill; apply() builds on them and sets the engine's fields one by one.
 */
#include "settings/EnginePreferences.h"

#include "settings/Preferences.h"

namespace oskavel {

const EdgeValues EnginePreferences::defaultEdges{Settings{}};

EdgeValues EnginePreferences::edges(const Defaults& defaults) {
  EdgeValues edges;
  for (size_t i = 0; i < EdgeValues::count; ++i) {
    edges[i] = Preferences::edges[i]->read(defaults);
  }
  return edges;
}

std::array<double, 4> EnginePreferences::stopGaps(const Defaults& defaults) {
  std::array<double, 4> gaps{};
  for (size_t i = 0; i < gaps.size(); ++i) {
    gaps[i] = Preferences::stops[i]->read(defaults);
  }
  return gaps;
}

// Edges and gaps are read before the engine is touched; the remaining keys are read as they are
// assigned.
void EnginePreferences::apply(const Defaults& defaults, Engine& engine) {
  const auto gaps = stopGaps(defaults);
  const EdgeValues e = edges(defaults);

  engine.setMode(Preferences::mode.read(defaults));
  engine.speedFactor = Preferences::speed.read(defaults);

  Settings& s = engine.settings;
  s.reverseScroll = Preferences::reverseScroll.read(defaults);
  s.sideSki = Preferences::sideSki.read(defaults);
  s.skiReversed = Preferences::skiReversed.read(defaults);
  s.zoomWithScroll = Preferences::zoomWithScroll.read(defaults);
  // The key stores the opposite sense, so a stored true turns zoom off.
  s.zoomEnabled = !Preferences::zoomDisabled.read(defaults);

  s.scrollEdgeY = {e.forward, e.back};
  s.scrollEdgeX = {e.turnRight, e.turnLeft};
  s.rotateEdge = {e.right, e.left};
  s.scrollRampY = {e.rampForward, e.rampBack};
  s.scrollRampX = {e.rampTurn, e.rampTurn};
  s.rotateRamp = {e.rampSide, e.rampSide};

  // Set on each apply; no preference decides it.
  s.hardStop = true;
  s.stopForward = gaps[0];
  s.stopBack = gaps[1];
  s.stopRight = gaps[2];
  s.stopLeft = gaps[3];
}

}  // namespace oskavel
