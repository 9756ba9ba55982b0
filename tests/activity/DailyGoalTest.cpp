/*
 * Checks how seconds of movement become a level, a bar fraction and the time left to the next
 * goal. With the default goal of 1800 s, 2700 s is one full goal plus 900 s: level 2, and a
 * fraction of 0.2 + 0.8 * 900 / 1800 = 0.6. Negative, NaN and infinite input count as no movement.
 */
#include "activity/DailyGoal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace oskavel {
namespace {

TEST(DailyGoalTest, LevelsRestartTheBarAtItsHeadStart) {
  struct Case {
    double moving;
    int64_t level;
    double fraction;
    double remaining;
    // The remaining time shows from the middle of a level on: not at 800 s, but at 900 s.
    bool showsRemaining;
  } cases[] = {
      {0, 1, 0.2, 1800, false},
      {800, 1, 0.2 + 0.8 * 800 / 1800, 1000, false},
      {900, 1, 0.6, 900, true},
      {1000, 1, 0.2 + 0.8 * 1000 / 1800, 800, true},
      {1800, 2, 0.2, 1800, false},
      {2700, 2, 0.6, 900, true},
      {-5, 1, 0.2, 1800, false},
      {std::nan(""), 1, 0.2, 1800, false},
      {std::numeric_limits<double>::infinity(), 1, 0.2, 1800, false},
  };
  for (const auto& c : cases) {
    DailyGoal goal(c.moving);
    EXPECT_EQ(goal.level, c.level) << c.moving;
    EXPECT_NEAR(goal.fraction, c.fraction, 1e-9) << c.moving;
    EXPECT_NEAR(goal.remaining, c.remaining, 1e-9) << c.moving;
    EXPECT_EQ(goal.showsRemaining(), c.showsRemaining) << c.moving;
    EXPECT_EQ(goal.reachedGoals(), c.level - 1) << c.moving;
  }
}

TEST(DailyGoalTest, ShorterGoalsCountMoreLevels) {
  // The second argument is in minutes: two goals of 600 s are done, and the third lacks 300 s.
  DailyGoal goal(1500, 10);
  EXPECT_EQ(goal.level, 3);
  EXPECT_NEAR(goal.remaining, 300, 1e-9);
}

}  // namespace
}  // namespace oskavel
