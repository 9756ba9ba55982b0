/*
 * Reports only changes of the switch; between the two thresholds the stored state decides.
 */
#include "engine/core/Trigger.h"

namespace oskavel {

std::optional<bool> Trigger::update(double x) {
  if (!pressed_ && x >= on_) {
    pressed_ = true;
    return true;
  }
  if (pressed_ && x <= off_) {
    pressed_ = false;
    return false;
  }
  return std::nullopt;
}

}  // namespace oskavel
