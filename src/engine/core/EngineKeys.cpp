// The wasd mode's keys, clicks and dodge tap, and the keys games are told are held.
#include <cmath>

#include "engine/core/Engine.h"

namespace oskavel {

void Engine::tickWasd(InputSink& out) {
  KeyChanges changes = stepKeys(wasdHeld_);
  for (int i = 0; i < changes.count; ++i) {
    out.key(changes.items[i].first, changes.items[i].second);
  }
  tickClicks(out);
  double u = std::fabs(deg(settings.dodgeAxis));
  // One tap per crossing of the dodge edge; it re-arms below the release size.
  if (dodge_.update(u) == true) {
    out.key(GameKey::space, true);
    out.key(GameKey::space, false);
  }
}

Engine::KeyChanges Engine::stepKeys(std::set<GameKey>& held) const {
  WasdAxes lean = wasdAxes();
  WasdEdges edges = wasdEdges();
  struct Candidate {
    GameKey key;
    double value;
    double threshold;
  };
  const std::array<Candidate, 4> candidates{{
      {GameKey::w, lean.fwd, edges.forward},
      {GameKey::s, -lean.fwd, edges.back},
      {GameKey::d, lean.side, edges.right},
      {GameKey::a, -lean.side, edges.left},
  }};
  KeyChanges changes;
  for (const Candidate& c : candidates) {
    bool isHeld = held.contains(c.key);
    if (!isHeld && c.value >= c.threshold) {
      held.insert(c.key);
      changes.items[changes.count++] = {c.key, true};
    } else if (isHeld && c.value <= c.threshold * settings.wasdReleaseFraction) {
      held.erase(c.key);
      changes.items[changes.count++] = {c.key, false};
    }
  }
  return changes;
}

void Engine::updateGameKeys() {
  if (mode_ != Mode::wasd || isMuted_ || values_.empty()) {
    gameKeys_.clear();
    return;
  }
  stepKeys(gameKeys_);
}

}  // namespace oskavel
