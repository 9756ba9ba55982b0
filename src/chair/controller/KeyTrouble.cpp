/*
 * Keeps separate tallies of missing-key and failed-authentication frames and compares each with
 * the thresholds; 15 of each show nothing.
 */
#include "chair/controller/KeyTrouble.h"

namespace oskavel {

bool KeyTrouble::count(bool macFailed) {
  int& count = macFailed ? macFailed_ : noKey_;
  ++count;
  // Equality makes this true once per run, at frame 21, so later frames don't announce it again.
  return count == shownAfter + 1;
}

void KeyTrouble::clear() {
  noKey_ = 0;
  macFailed_ = 0;
}

bool KeyTrouble::shown() const {
  return noKey_ > shownAfter || macFailed_ > shownAfter;
}

bool KeyTrouble::wrongKeys() const {
  return macFailed_ > shownAfter;
}

bool KeyTrouble::callsForFetch(bool pairStored) const {
  if (pairStored) {
    return wrongKeys();
  }
  return noKey_ > fetchAfter || macFailed_ > fetchAfter;
}

}  // namespace oskavel
