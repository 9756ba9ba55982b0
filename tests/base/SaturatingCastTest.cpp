// Doubles of any size as integers: bounded, never undefined.
#include "base/SaturatingCast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace oskavel {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// As a double this limit rounds up to 2^63, one more than an int64_t can hold, so a bound check
// that lets values equal to it through would reach an undefined conversion.
constexpr int64_t max64 = std::numeric_limits<int64_t>::max();
constexpr int64_t min64 = std::numeric_limits<int64_t>::min();

TEST(SaturatingCast, DropsTheFractionAndBoundsTheRest) {
  // One input with its expected result in three widths. The fraction is dropped towards zero
  // before the bounds matter: 255.5 still fits a uint8_t as 255, and -0.5 becomes 0. NaN has no
  // nearest bound and gives 0. The literal 9007199254740993.0 is 2^53 + 1, which a double cannot
  // hold, so it is already ...992 before the cast.
  const struct {
    double value;
    int64_t int64;
    int32_t int32;
    uint8_t uint8;
  } cases[] = {
      {0, 0, 0, 0},
      {41.9, 41, 41, 41},
      {-41.9, -41, -41, 0},
      {-0.5, 0, 0, 0},
      {255.5, 255, 255, 255},
      {256, 256, 256, 255},
      {2147483647.9, 2147483647, 2147483647, 255},
      {2147483648.0, 2147483648, 2147483647, 255},
      {-2147483648.0, -2147483648, -2147483647 - 1, 0},
      {-2147483649.0, -2147483649, -2147483647 - 1, 0},
      {9007199254740993.0, 9007199254740992, 2147483647, 255},
      {9223372036854774784.0, 9223372036854774784, 2147483647, 255},  // the last below 2^63
      {9223372036854775808.0, max64, 2147483647, 255},                // 2^63
      {-9223372036854775808.0, min64, -2147483647 - 1, 0},
      {1e300, max64, 2147483647, 255},
      {-1e300, min64, -2147483647 - 1, 0},
      {inf, max64, 2147483647, 255},
      {-inf, min64, -2147483647 - 1, 0},
      {std::nan(""), 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(saturatingCast<int64_t>(c.value), c.int64);
    EXPECT_EQ(saturatingCast<int32_t>(c.value), c.int32);
    EXPECT_EQ(saturatingCast<uint8_t>(c.value), c.uint8);
  }
  EXPECT_EQ(saturatingCast<uint64_t>(1e300), std::numeric_limits<uint64_t>::max());
  // This is 2^64 - 2048, the largest double below 2^64, and must come through exactly instead of
  // being bounded.
  EXPECT_EQ(saturatingCast<uint64_t>(18446744073709549568.0), 18446744073709549568ULL);
}

}  // namespace
}  // namespace oskavel
