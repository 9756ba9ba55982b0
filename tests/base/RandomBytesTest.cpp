#include "base/RandomBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace oskavel {
namespace {

TEST(RandomBytes, MakesAsManyBytesAsAskedAndNeverTheSameTwice) {
  for (std::size_t count : {0u, 1u, 16u, 32u, 1000u}) {
    EXPECT_EQ(RandomBytes::make(count).size(), count);
  }
  std::set<Bytes> drawn;
  for (int i = 0; i < 100; ++i) {
    drawn.insert(RandomBytes::make(16));
  }
  EXPECT_EQ(drawn.size(), 100u);
}

TEST(RandomBytes, FillReachesEveryByteOfTheSpan) {
  // A byte the fill skipped stays zero in every round; a filled one is zero in all
  // eight rounds once in 2^64.
  std::array<bool, 64> reached{};
  for (int round = 0; round < 8; ++round) {
    std::array<uint8_t, 64> bytes{};
    RandomBytes::fill(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      reached[i] = reached[i] || bytes[i] != 0;
    }
  }
  for (std::size_t i = 0; i < reached.size(); ++i) {
    EXPECT_TRUE(reached[i]) << "byte " << i;
  }
}

}  // namespace
}  // namespace oskavel
