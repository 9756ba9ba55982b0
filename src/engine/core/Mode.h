#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace oskavel {

// The output mode; its raw value is the text shown in the status menu and stored
// in the preference "mode".
enum class Mode { scroll, mouse, wasd, off };

inline constexpr std::array<Mode, 4> allModes{Mode::scroll, Mode::mouse, Mode::wasd, Mode::off};

constexpr std::string_view rawValue(Mode mode) {
  switch (mode) {
    case Mode::scroll:
      return "Scroll & Zoom";
    case Mode::mouse:
      return "Mouse";
    case Mode::wasd:
      return "WASD (games)";
    case Mode::off:
      return "Off";
  }
  return "";
}

// Exactly the four raw values; nothing for any other text.
constexpr std::optional<Mode> modeFromRawValue(std::string_view text) {
  for (Mode mode : allModes) {
    if (rawValue(mode) == text) {
      return mode;
    }
  }
  return std::nullopt;
}

}  // namespace oskavel
