/*
 * Checks the functions that turn the Scroll tab's settings into texts and segment numbers, and
 * those that write degrees. They take plain values and are compared with exact results, so no
 * widget is needed.
 */
#include "settings/ScrollTexts.h"

#include <gtest/gtest.h>

#include "settings/DegreeText.h"

namespace oskavel {
namespace {

TEST(ScrollTexts, HeaderFollowsModeAndSide) {
  const std::tuple<bool, bool, const char*> cases[] = {
      {false, false,
       "Scroll  \u00B7  lean to scroll up and down, turn the seat to scroll sideways"},
      {false, true, "Scroll  \u00B7  lean to scroll up and down, a knee down to scroll sideways"},
      {true, false, "WASD  \u00B7  lean for W and S, turn the seat for A and D"},
      {true, true, "WASD  \u00B7  lean for W and S, a knee down for A and D"},
  };
  for (const auto& [wasd, sideSki, text] : cases) {
    EXPECT_EQ(ScrollTexts::header(wasd, sideSki), text);
  }
}

// 1.005 is 0.005 away from 1.0 and matches; 0.98 is 0.02 away and doesn't. A speed between
// segments gives nullopt, not the nearest one.
TEST(ScrollTexts, SpeedSegmentsMatchWithinOneHundredth) {
  const std::pair<double, std::optional<int>> cases[] = {{0.5, 0},
                                                         {1.0, 1},
                                                         {1.005, 1},
                                                         {1.5, 2},
                                                         {2.0, 3},
                                                         {1.25, std::nullopt},
                                                         {0.98, std::nullopt}};
  for (const auto& [speed, segment] : cases) {
    EXPECT_EQ(ScrollTexts::speedSegment(speed), segment) << speed;
  }
}

// With the first flag off the second is ignored, and a pick of segment 0 reports both as false.
// Going from flags to a segment and back can therefore lose the second flag.
TEST(ScrollTexts, SideSegmentsAndWhatAPickReports) {
  EXPECT_EQ(ScrollTexts::sideSegment(false, true), 0);
  EXPECT_EQ(ScrollTexts::sideSegment(true, false), 1);
  EXPECT_EQ(ScrollTexts::sideSegment(true, true), 2);
  EXPECT_EQ(ScrollTexts::sidePick(0), std::make_pair(false, false));
  EXPECT_EQ(ScrollTexts::sidePick(1), std::make_pair(true, false));
  EXPECT_EQ(ScrollTexts::sidePick(2), std::make_pair(true, true));
}

// Halves go to the even neighbour: 17.5 to 18, 22.5 to 22, and -0.5 to a zero that is written as
// +0.
TEST(DegreeText, WholeAndSignedDegrees) {
  EXPECT_EQ(DegreeText::whole(17.5), "18\u00B0");
  EXPECT_EQ(DegreeText::whole(22.5), "22\u00B0");
  EXPECT_EQ(DegreeText::signedWhole(3), "+3\u00B0");
  EXPECT_EQ(DegreeText::signedWhole(-0.49), "+0\u00B0");
  EXPECT_EQ(DegreeText::signedWhole(-0.5), "+0\u00B0");
  EXPECT_EQ(DegreeText::signedWhole(-0.51), "-1\u00B0");
}

}  // namespace
}  // namespace oskavel
