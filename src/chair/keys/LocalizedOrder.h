#pragma once

#include <string_view>

namespace oskavel {

// The order a file browser gives names: letter case ignored, runs of digits compared
// by their numeric value ("Oskavel 2" before "Oskavel 10"). Letters beyond ASCII
// compare by code point.
struct LocalizedOrder {
  // Negative, zero or positive as a sorts before, with or after b.
  static int compare(std::string_view a, std::string_view b);
};

}  // namespace oskavel
