#pragma once

#include <optional>
#include <string_view>

namespace oskavel {

// The engine's axes; the raw value of each is its case name.
enum class Axis { pitch, yaw, relPitch, relYaw, center };

constexpr std::string_view rawValue(Axis axis) {
  switch (axis) {
    case Axis::pitch:
      return "pitch";
    case Axis::yaw:
      return "yaw";
    case Axis::relPitch:
      return "relPitch";
    case Axis::relYaw:
      return "relYaw";
    case Axis::center:
      return "center";
  }
  return "";
}

// Exactly the five raw values; nothing for any other text.
constexpr std::optional<Axis> axisFromRawValue(std::string_view text) {
  for (Axis axis : {Axis::pitch, Axis::yaw, Axis::relPitch, Axis::relYaw, Axis::center}) {
    if (rawValue(axis) == text) {
      return axis;
    }
  }
  return std::nullopt;
}

}  // namespace oskavel
