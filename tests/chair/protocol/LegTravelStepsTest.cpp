/*
 * Compares LegTravelSteps with values worked out by hand. The numbers used are these: each sample
 * moves the smoothed angle a quarter of the way to the new one; once a time window has passed, the
 * change since the anchor becomes an arc on a radius of 0.5 m; the arc times 4 joins a carry, from
 * which whole strides are taken as steps. Pauses, mutes and slow drift are the cases that disturb
 * this path.
 */
#include "chair/protocol/LegTravelSteps.h"

#include <gtest/gtest.h>

#include <numbers>

namespace oskavel {
namespace {

MovementSample sample(double t, double leftPitch = 0, double leftYaw = 0, bool muted = false) {
  MovementSample s;
  s.t = t;
  s.left.pitch = leftPitch;
  s.left.yaw = leftYaw;
  s.muted = muted;
  return s;
}

constexpr double degree = std::numbers::pi / 180.0;

TEST(LegTravelSteps, StartsWithTheDefaultStrideAndScale) {
  auto estimator = StepEstimators::current();
  EXPECT_EQ(estimator->id(), "leg-travel/3");
  EXPECT_DOUBLE_EQ(estimator->strideLength(), StepEstimators::defaultStride);
  EXPECT_DOUBLE_EQ(estimator->travelScale(), StepEstimators::defaultScale);
}

TEST(LegTravelSteps, FirstWindowMeasuresTheSmoothedArc) {
  LegTravelSteps steps;
  EXPECT_EQ(steps.feed(sample(0)), StepDelta::zero());
  const auto delta = steps.feed(sample(0.1, 10));
  // A quarter of the 10 degrees is 2.5, and 0.5 m times 2.5 degrees in radians is 0.02182 m.
  // Scaled by 4 that is 0.08727 m, less than a stride, so it all stays in the carry.
  const double arc = 0.5 * 2.5 * degree;
  EXPECT_EQ(delta.steps, 0);
  EXPECT_NEAR(delta.rawMeters, arc, 1e-12);
  EXPECT_NEAR(delta.rawMeters, 0.02182, 1e-5);
  EXPECT_NEAR(delta.meters, 4 * arc, 1e-12);
  EXPECT_NEAR(steps.carry(), 0.08727, 1e-5);
  EXPECT_DOUBLE_EQ(steps.anchor().left->pitch, 2.5);
}

TEST(LegTravelSteps, OpenWindowReturnsZeroAndKeepsTheAnchor) {
  LegTravelSteps steps;
  steps.feed(sample(0));
  // After 0.05 seconds the window is still open: the smoothed pitch moves to 20 / 4 = 5, but the
  // anchor waits for the window to close.
  EXPECT_EQ(steps.feed(sample(0.05, 20)), StepDelta::zero());
  EXPECT_DOUBLE_EQ(steps.anchor().left->pitch, 0);
  EXPECT_DOUBLE_EQ(steps.filtered().left->pitch, 5);
  EXPECT_DOUBLE_EQ(steps.anchorT(), 0);
}

TEST(LegTravelSteps, GapsAndRepeatedTimesRestartWithoutLosingCarry) {
  for (double next : {0.35, 0.1}) {  // a 0.25 s gap; the same time again
    LegTravelSteps steps;
    steps.feed(sample(0));
    steps.feed(sample(0.1, 10));
    const double carry = steps.carry();
    EXPECT_EQ(steps.feed(sample(next, 30)), StepDelta::zero()) << next;
    // A restart takes the raw 30 as its anchor. Smoothing on from 2.5 would have given 9.375.
    EXPECT_DOUBLE_EQ(steps.anchor().left->pitch, 30);
    EXPECT_DOUBLE_EQ(steps.anchorT(), next);
    EXPECT_DOUBLE_EQ(steps.carry(), carry);
  }
}

TEST(LegTravelSteps, MutedSampleClearsCarryAndTheNextRestarts) {
  LegTravelSteps steps;
  steps.feed(sample(0));
  steps.feed(sample(0.1, 10));
  // Unlike a gap, a mute drops the carry and forgets the last time, so the next sample counts as
  // the first, although it comes only 0.05 seconds later.
  EXPECT_EQ(steps.feed(sample(0.15, 10, 0, true)), StepDelta::zero());
  EXPECT_EQ(steps.carry(), 0);
  EXPECT_FALSE(steps.lastT());
  EXPECT_EQ(steps.feed(sample(0.2, 40)), StepDelta::zero());
  EXPECT_DOUBLE_EQ(steps.anchor().left->pitch, 40);
}

TEST(LegTravelSteps, SlowDriftAddsNothingButMovesTheAnchor) {
  LegTravelSteps steps;
  steps.feed(sample(0));
  // 0.004 m over 0.1 s: a smoothed pitch change of 0.004 / 0.5 rad.
  const double smoothedDegrees = 0.004 / 0.5 / degree;
  // Dividing by 0.25 undoes the smoothing. The 0.004 m is too little to count, and since the
  // anchor moves along, slow drift can't add up to a step over many windows.
  const auto delta = steps.feed(sample(0.1, smoothedDegrees / 0.25));
  EXPECT_EQ(delta, StepDelta::zero());
  EXPECT_NEAR(steps.anchor().left->pitch, smoothedDegrees, 1e-9);
}

TEST(LegTravelSteps, TravelBeyondAStrideBecomesStepsWithTheRestCarried) {
  LegTravelSteps steps;
  // 1.5 m of scaled travel in one window: raw 0.375 m on the left shell's yaw.
  const double rawArc = 1.5 / 4;
  const double smoothedDegrees = rawArc / 0.5 / degree;
  steps.feed(sample(0));
  // 0.375 m on the 0.5 m radius is 0.75 rad, about 43 degrees smoothed or 172 raw. The 1.5 m
  // scaled travel holds two strides of 0.7 m and leaves 0.1 m.
  const auto delta = steps.feed(sample(0.1, 0, smoothedDegrees / 0.25));
  EXPECT_EQ(delta.steps, 2);
  EXPECT_NEAR(delta.meters, 1.5, 1e-9);
  EXPECT_NEAR(steps.carry(), 0.1, 1e-9);
}

TEST(LegTravelSteps, NoStrideNoSteps) {
  LegTravelSteps steps;
  // With a stride of 0 nothing may be taken off, so the swings between -30 and 30 degrees just
  // pile up in the carry.
  steps.setStrideLength(0);
  double t = 0;
  double carry = 0;
  for (int k = 0; k < 20; ++k, t += 0.1) {
    EXPECT_EQ(steps.feed(sample(t, k % 2 ? 30 : -30)).steps, 0);
    EXPECT_GE(steps.carry(), carry);
    carry = steps.carry();
  }
  EXPECT_GT(carry, 1.0);
}

TEST(LegTravelSteps, BothShellsCountAndRollIsIgnored) {
  LegTravelSteps steps;
  MovementSample start;
  steps.feed(start);
  MovementSample moved;
  moved.t = 0.1;
  moved.left.pitch = 10;
  // The opposite sign shows that the shells' arcs are added as lengths: they give twice 0.02182 m
  // and don't cancel out.
  moved.right.pitch = -10;
  moved.left.roll = 90;
  const auto delta = steps.feed(moved);
  EXPECT_NEAR(delta.rawMeters, 2 * 0.5 * 2.5 * degree, 1e-12);
}

}  // namespace
}  // namespace oskavel
