/*
 * Checks that ten edge and ramp values can be read and written by index as well as by name, and
 * that they are taken over correctly from Settings.
 */
#include "settings/EdgeValues.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

TEST(EdgeValues, DefaultSettingsGiveTheFactoryEdgesInKeyOrder) {
  const EdgeValues edges{Settings{}};
  const double expected[] = {30, 22, 35, 35, 15, 15, 15, 10, 10, 10};
  for (size_t i = 0; i < EdgeValues::count; ++i) {
    EXPECT_EQ(edges[i], expected[i]) << "index " << i;
  }
  EXPECT_EQ(edges, EdgeValues{});
}

TEST(EdgeValues, EachIndexWritesItsOwnFieldOnly) {
  for (size_t i = 0; i < EdgeValues::count; ++i) {
    EdgeValues edges;
    // 99 and up differ from all the defaults, so a write that lands elsewhere shows.
    edges[i] = 99 + static_cast<double>(i);
    EXPECT_EQ(edges[i], 99 + static_cast<double>(i));
    for (size_t j = 0; j < EdgeValues::count; ++j) {
      if (j != i) {
        EXPECT_EQ(edges[j], EdgeValues{}[j]) << "writing " << i << " changed " << j;
      }
    }
  }
  EdgeValues edges;
  // Ties indexes to named fields, which reading back through the same index cannot do.
  edges[9] = 7;
  EXPECT_EQ(edges.rampTurn, 7);
  edges[4] = 3;
  EXPECT_EQ(edges.rampForward, 3);
}

TEST(EdgeValues, TwoSidedRampsTakeTheirPositiveHalf) {
  Settings settings;
  settings.rotateRamp = {12, 18};
  settings.scrollRampX = {6, 9};
  const EdgeValues edges{settings};
  EXPECT_EQ(edges.rampSide, 12);
  EXPECT_EQ(edges.rampTurn, 6);
  EdgeValues other = edges;
  other.rampSide = 13;
  EXPECT_NE(edges, other);
}

}  // namespace
}  // namespace oskavel
