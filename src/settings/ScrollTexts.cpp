/*
 * Turns the sideways-scrolling flags into a segment index and back, and picks the header line and
 * the speed segment that fit the current settings.
 */
#include "settings/ScrollTexts.h"

#include <cmath>

namespace oskavel {

const char* const ScrollTexts::sideToolTip =
    "What scrolls sideways (and presses A / D in WASD): turning the seat, or one knee down. "
    "Ski: a knee going down goes the other way (right knee down = left). Ski reversed: toward "
    "the knee (right knee down = right).";

std::string ScrollTexts::header(bool wasd, bool sideSki) {
  if (wasd) {
    return sideSki ? "WASD  \u00B7  lean for W and S, a knee down for A and D"
                   : "WASD  \u00B7  lean for W and S, turn the seat for A and D";
  }
  return sideSki ? "Scroll  \u00B7  lean to scroll up and down, a knee down to scroll sideways"
                 : "Scroll  \u00B7  lean to scroll up and down, turn the seat to scroll sideways";
}

std::optional<int> ScrollTexts::speedSegment(double speed) {
  for (size_t i = 0; i < speeds.size(); ++i) {
    // A tolerance rather than ==, so a factor that went through rounding still finds its segment:
    // 0.995 counts as 1.0, while 1.2 matches none.
    if (std::fabs(speeds[i].factor - speed) < 0.01) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

int ScrollTexts::sideSegment(bool sideSki, bool skiReversed) {
  // skiReversed counts only with sideSki: (false, true) gives 0, which sidePick turns back into
  // (false, false).
  return sideSki ? 1 + (skiReversed ? 1 : 0) : 0;
}

std::pair<bool, bool> ScrollTexts::sidePick(int segment) {
  return {segment > 0, segment == 2};
}

}  // namespace oskavel
