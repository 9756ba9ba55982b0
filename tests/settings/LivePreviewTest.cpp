/*
 * Checks the filter for axis values and the live preview built on it. Times and axis values are
 * passed in as plain numbers, so nothing depends on a real clock. A pass turns the time since the
 * previous pass into a step, smooths the given axes with it, and from the results widens the seen
 * ranges and forms the pad value, the meter value and the text line. Filter states and ranges live
 * on between passes, so the order of calls within a test matters.
 */
#include "settings/LivePreview.h"

#include <gtest/gtest.h>

#include <cmath>

#include "settings/AxisSmoother.h"

namespace oskavel {
namespace {

// Going from 0 to 10 in 1/60 s is a raw speed of 600; a 1 Hz low-pass lets about 9.48 % of it
// through, 56.88. The cut-off of 3.475 Hz that follows weighs the new value by 0.2668 at this
// step, so 10 comes out as 2.668.
TEST(AxisSmoother, OneStepFromRestGivesTheFilterNumbers) {
  AxisSmoother smoother;
  ASSERT_EQ(smoother.smooth(0.0, Axis::yaw, 1.0 / 60), 0.0) << "the first value is unsmoothed";
  const auto out = smoother.smooth(10.0, Axis::yaw, 1.0 / 60);
  ASSERT_TRUE(out);
  EXPECT_NEAR(*out, 2.668, 0.001);
  const auto& state = smoother.states().at(Axis::yaw);
  EXPECT_NEAR(state.speed, 56.88, 0.01);
  // The cut-off that gave it: 1.2 + 0.04 |speed| hertz.
  EXPECT_NEAR(AxisSmoother::minCutoff + AxisSmoother::beta * state.speed, 3.475, 0.001);
}

TEST(AxisSmoother, AConstantInputConvergesAndAGapRestartsTheFilter) {
  AxisSmoother smoother;
  smoother.smooth(0.0, Axis::pitch, 1.0 / 60);
  double out = 0;
  for (int i = 0; i < 600; ++i) {
    out = *smoother.smooth(10.0, Axis::pitch, 1.0 / 60);
  }
  EXPECT_NEAR(out, 10, 1e-6);

  // A missing value drops the axis's state. Otherwise the next value would be smoothed against one
  // from before the gap.
  EXPECT_FALSE(smoother.smooth(std::nullopt, Axis::pitch, 1.0 / 60));
  EXPECT_FALSE(smoother.states().count(Axis::pitch));
  EXPECT_EQ(smoother.smooth(-4.0, Axis::pitch, 1.0 / 60), -4.0) << "back: shown unsmoothed";
  EXPECT_EQ(smoother.states().at(Axis::pitch).speed, 0) << "and restarted with speed 0";
}

// The step is counted from the previous pass's real time, not from a clamped one: 300 s become
// 0.1, half a microsecond becomes 0.001, and the third pass still finds 0.017.
TEST(LivePreview, StepsAreClampedToAMillisecondAndATenth) {
  LivePreview live(100);
  live.pass({}, 400, 0.5);  // after minutes hidden
  EXPECT_EQ(live.lastStep(), 0.1);
  live.pass({}, 400.0000005, 0.5);
  EXPECT_EQ(live.lastStep(), 0.001);
  live.pass({}, 400.0170005, 0.5);
  EXPECT_NEAR(live.lastStep(), 0.017, 1e-9);
}

TEST(LivePreview, WithoutAxesNothingShowsAndTheLineWaits) {
  LivePreview live(0);
  const auto frame = live.pass({}, 1.0 / 60, 0.5);
  EXPECT_FALSE(frame.padValue);
  EXPECT_FALSE(frame.meterValue);
  EXPECT_EQ(frame.line, "Now: \u2014   (connect Oskavel, or wait for it to recenter)");
}

TEST(LivePreview, CenterWithoutPitchClearsThePadButAdvancesItsFilter) {
  LivePreview live(0);
  const auto frame = live.pass({{Axis::center, 5}}, 1.0 / 60, 0.5);
  EXPECT_FALSE(frame.padValue);
  EXPECT_FALSE(live.seen(Axis::center)) << "seen is not widened";
  EXPECT_TRUE(live.smoother().states().count(Axis::center));

  const auto both = live.pass({{Axis::center, 5}, {Axis::pitch, 20}}, 2.0 / 60, 0.5);
  ASSERT_TRUE(both.padValue);
  EXPECT_EQ(both.padValue->y, 20) << "pitch is new: unsmoothed";
  EXPECT_EQ(live.seen(Axis::pitch), (SeenRange{20, 20}));
}

TEST(LivePreview, SeenRangesWidenUntilCleared) {
  LivePreview live(0);
  double now = 0;
  for (double yaw : {0.0, 30.0, -30.0, 0.0}) {
    now += 1.0 / 60;
    live.pass({{Axis::yaw, yaw}, {Axis::center, 0}, {Axis::pitch, 0}}, now, 0.5);
  }
  const auto seen = live.seen(Axis::yaw);
  ASSERT_TRUE(seen);
  EXPECT_LT(seen->lo, 0);
  EXPECT_GT(seen->hi, 0);
  live.clearSeen();
  EXPECT_FALSE(live.seen(Axis::yaw));
  // The range is compared with the frame's own meter value and not with 0, because the filter may
  // still lag behind the earlier swing.
  const auto frame = live.pass({{Axis::yaw, 0}}, now + 1.0 / 60, 0.5);
  ASSERT_TRUE(frame.meterValue);
  const auto fresh = live.seen(Axis::yaw);
  EXPECT_EQ(fresh->lo, *frame.meterValue) << "the range starts again from the next value";
  EXPECT_EQ(fresh->hi, *frame.meterValue);
}

TEST(LivePreview, TheLineShowsHalvesAndNeverMinusZero) {
  const std::tuple<double, SeenRange, const char*> cases[] = {
      {4.2, {-3, 12.4}, "Now: +4\u00B0    Range seen: \u002D3\u00B0 \u2026 +12\u00B0"},
      {-0.3, {-0.5, 0}, "Now: +0\u00B0    Range seen: +0\u00B0 \u2026 +0\u00B0"},
      {-0.6, {-7.6, 0.6}, "Now: -1\u00B0    Range seen: -8\u00B0 \u2026 +1\u00B0"},
  };
  for (const auto& [now, seen, text] : cases) {
    EXPECT_EQ(LivePreview::line(now, seen), text);
  }
  LivePreview live(0);
  const auto frame = live.pass({{Axis::yaw, -0.8}}, 1.0 / 60, 0.5);
  EXPECT_EQ(frame.line, "Now: +0\u00B0    Range seen: +0\u00B0 \u2026 +0\u00B0")
      << "-0.8 degrees at scale 0.5";
}

}  // namespace
}  // namespace oskavel
