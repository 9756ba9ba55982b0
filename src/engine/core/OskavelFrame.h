#pragma once

#include <array>
#include <string>

namespace oskavel {

// One pose frame of the chair: the left shell's pitch, yaw and roll, the right
// shell's pitch, yaw and roll, and the seat's turn, all in degrees.
struct OskavelFrame {
  std::array<double, 7> v{};
  // The frame kind it came in: "plain", "ecb", "strong" or "demo".
  std::string format;

  bool operator==(const OskavelFrame&) const = default;
};

}  // namespace oskavel
