/*
 * Checks a looping demo of seat and shell angles as a pure function of time: a step table gives
 * names and durations, and pose(t) returns the angles and step name for any second. The tests
 * cover the table's totals, poses at chosen times, repetition after a full cycle, the smoothness
 * of one swing, and input that is not a number.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/core/DemoScript.h"

namespace oskavel {
namespace {

using Angles = std::array<double, 7>;

void expectAngles(const Angles& actual, const Angles& expected, const std::string& what) {
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << ", angle " << i;
  }
}

TEST(DemoScriptTest, CycleIsSixteenStepsOf42Point6Seconds) {
  EXPECT_EQ(DemoScript::steps.size(), 16u);
  EXPECT_NEAR(DemoScript::cycleLength(), 42.6, 1e-9);
  EXPECT_DOUBLE_EQ(DemoScript::steps[1].duration(), 3.7);
  EXPECT_EQ(DemoScript::steps[14].name, "Tilting just short of the edge (nothing happens)");
}

// An empty angle list means seven zeros. Time before 0 gives the still pose, and 3.1 lies half way
// between 2.4 and 3.7, so it shows 10 of the 20 degrees.
TEST(DemoScriptTest, PosesAtKnownTimes) {
  struct Case {
    double t;
    Angles angles;
    const char* step;
  } cases[] = {
      {0, {}, "Sitting still"},
      {2.4, {}, "Sitting still"},
      {-5, {}, "Sitting still"},
      {3.1, {10, 0, 0, 10, 0, 0, 0}, "Leaning forward (scroll down)"},
      {3.7, {20, 0, 0, 20, 0, 0, 0}, "Leaning forward (scroll down)"},
      {9.4, {-16, 0, 0, -16, 0, 0, 0}, "Leaning back (scroll up)"},
      {18.1, {0, 0, 0, 0, 0, 0, 0}, "Turning the seat left (scroll sideways)"},
      {19.1, {0, -16, 0, 0, -16, 0, -16}, "Turning the seat left (scroll sideways)"},
      {25.0, {0, 23, 0, 0, 23, 0, 0}, "Swinging right (rotate)"},
      {33.3, {0, -12, 0, 0, 12, 0, 0}, "Opening legs (zoom in)"},
      {34.2, {0, 0, 0, 0, 0, 0, 0}, "Closing legs (zoom out)"},
      {39.0, {13, 0, 0, 13, 0, 0, 0}, "Tilting just short of the edge (nothing happens)"},
      {42.599, {}, "Sitting still"},
  };
  for (const Case& c : cases) {
    DemoScript::ScriptPose pose = DemoScript::pose(c.t);
    expectAngles(pose.angles, c.angles, "t " + std::to_string(c.t));
    EXPECT_EQ(pose.step, c.step) << c.t;
  }
}

TEST(DemoScriptTest, RepeatsEveryCycle) {
  for (double t : {0.0, 3.1, 17.5, 33.0, 40.0}) {
    DemoScript::ScriptPose first = DemoScript::pose(t);
    DemoScript::ScriptPose later = DemoScript::pose(t + DemoScript::cycleLength());
    DemoScript::ScriptPose third = DemoScript::pose(t + 2 * DemoScript::cycleLength());
    expectAngles(later.angles, first.angles, "cycle 2 at " + std::to_string(t));
    expectAngles(third.angles, first.angles, "cycle 3 at " + std::to_string(t));
    EXPECT_EQ(later.step, first.step);
  }
}

// Samples are 0.01 s apart, so an even swing of 32 degrees in 2 s would move 0.16 a sample; the
// 0.26 bound leaves room for a faster middle but not for a jump.
TEST(DemoScriptTest, EasingIsSmoothAndEndsOnThePose) {
  // The seat swings from +16 to -16 over step 7's two seconds of easing.
  double previous = DemoScript::pose(17.1).angles[6];
  EXPECT_NEAR(previous, 16, 1e-9);
  for (double t = 17.11; t < 19.1; t += 0.01) {
    double seat = DemoScript::pose(t).angles[6];
    // The tiny allowance lets the flat ends of the easing repeat a value.
    EXPECT_LT(seat, previous + 1e-12) << t;
    EXPECT_LT(std::fabs(seat - previous), 0.26) << "no jump at " << t;
    previous = seat;
  }
  EXPECT_NEAR(DemoScript::pose(19.1).angles[6], -16, 1e-9);
}

TEST(DemoScriptTest, NotANumberGivesTheStillPose) {
  DemoScript::ScriptPose pose = DemoScript::pose(std::nan(""));
  expectAngles(pose.angles, {}, "nan");
  EXPECT_EQ(pose.step, "Sitting still");
}

}  // namespace
}  // namespace oskavel
