#pragma once

#include <limits>
#include <type_traits>

namespace oskavel {

// A double as the integer type `Int`, its fraction dropped (toward zero) as a cast
// drops it, but bounded: a value beyond the type's range gives the nearest end and
// NaN gives 0. A plain cast of such a value is undefined, and on x86 reads as the
// lowest integer, so every number that was stored or received goes through here.
template <class Int>
constexpr Int saturatingCast(double value) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  // 2^digits: one past the largest value, exact as a double for every integer type.
  constexpr double end = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
  if (value != value) {  // NaN
    return 0;
  }
  if (value >= end) {
    return std::numeric_limits<Int>::max();
  }
  if constexpr (std::is_signed_v<Int>) {
    if (value <= -end) {
      return std::numeric_limits<Int>::min();
    }
  } else if (value <= -1.0) {
    return 0;
  }
  return static_cast<Int>(value);
}

}  // namespace oskavel
