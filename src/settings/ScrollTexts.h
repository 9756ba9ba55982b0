#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace oskavel {

// The Scroll tab's fixed texts and the choices of its two segmented controls.
struct ScrollTexts {
  struct Speed {
    const char* title;
    double factor;
  };
  static constexpr std::array<Speed, 4> speeds{
      {{"Slow", 0.5}, {"Normal", 1.0}, {"Fast", 1.5}, {"Very Fast", 2.0}}};
  static constexpr std::array<const char*, 3> sideChoices{"Turn the seat", "Ski", "Ski reversed"};
  static const char* const sideToolTip;

  // The header line by output mode and sideways mode.
  static std::string header(bool wasd, bool sideSki);
  // The speed segment of a factor (within 0.01), none when it matches none.
  static std::optional<int> speedSegment(double speed);
  // 0 "Turn the seat", 1 "Ski", 2 "Ski reversed".
  static int sideSegment(bool sideSki, bool skiReversed);
  // What picking side segment i reports: (sideSki, skiReversed).
  static std::pair<bool, bool> sidePick(int segment);
};

}  // namespace oskavel
