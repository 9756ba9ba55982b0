#pragma once

#include <string>

namespace oskavel {

// Degrees as the Settings window writes them.
struct DegreeText {
  // "%.0f°": the printf rounding, so 17.5 reads 18 and 22.5 reads 22.
  static std::string whole(double degrees);
  // "%+.0f°", except that a value that rounds to zero reads "+0°" whatever its sign.
  static std::string signedWhole(double degrees);
};

}  // namespace oskavel
