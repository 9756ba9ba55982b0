/*
 * Pins down the arithmetic that turns an angle into an output strength, and the defaults that feed
 * it. An angle is folded into range, passed through a dead zone that yields -1 to 1, then bent by
 * an exponent. A trigger turns such a value into press and release changes. Most cases sit on a
 * boundary, where a changed comparison would show first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/Axis.h"
#include "engine/core/Mode.h"
#include "engine/core/Settings.h"
#include "engine/core/Shaping.h"
#include "engine/core/Trigger.h"

namespace oskavel {
namespace {

TEST(ShapingTest, Recenter180FoldsOnceAndKeepsBothEnds) {
  struct Case {
    // At most one turn of 360 is added or removed, so 600 becomes 240 and is still out of range.
    // Both 180 and -180 are left as they are.
    double in, out;
  } cases[] = {{180, 180}, {-180, -180}, {190, -170}, {-190, 170}, {0, 0},
               {359, -1},  {-359, 1},    {600, 240},  {-600, -240}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(recenter180(c.in), c.out) << c.in;
  }
}

TEST(ShapingTest, DeadZoneIsInclusiveAndSaturates) {
  struct Case {
    // The result is the distance past the dead zone divided by the span, capped at 1 either way:
    // 27.5 gives (27.5 - 5) / 45 = 0.5, and -100 stops at -1.
    double x, dead, span, out;
  } cases[] = {
      {5, 5, 45, 0},        {-5, 5, 45, 0},     {50, 5, 45, 1}, {-100, 5, 45, -1},
      {-27.5, 5, 45, -0.5}, {27.5, 5, 45, 0.5}, {0, 0, 10, 0},  {4.1, 4, 35, 0.1 / 35},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(deadZone(c.x, c.dead, c.span), c.out, 1e-12) << c.x;
  }
}

TEST(ShapingTest, CurveKeepsTheSign) {
  EXPECT_DOUBLE_EQ(curve(-0.5, 2), -0.25);
  EXPECT_DOUBLE_EQ(curve(0.5, 2), 0.25);
  EXPECT_DOUBLE_EQ(curve(0, 2), 0);
  // Negative zero compares equal to zero, so only the sign bit can tell them apart.
  EXPECT_FALSE(std::signbit(curve(0, 1)));
  EXPECT_DOUBLE_EQ(curve(-0.3, 1), -0.3);
}

TEST(ShapingTest, DefaultPitchRisesQuadraticallyFromFiveToFifty) {
  AxisCfg pitch = Settings{}.axes.at(Axis::pitch);
  auto shaped = [&](double x) {
    return curve(deadZone(x, pitch.dead, pitch.span), pitch.exponent);
  };
  EXPECT_EQ(shaped(5), 0);
  EXPECT_NEAR(shaped(27.5), 0.25, 1e-12);
  EXPECT_EQ(shaped(50), 1);
  EXPECT_EQ(shaped(80), 1);
}

TEST(TriggerTest, SwitchesWithHysteresisIncludingEquality) {
  Trigger trigger(0.55, 0.25);
  // An update returns a value only when the state changes: 0.55 presses, 0.4 lies between the
  // thresholds and changes nothing, 0.25 releases. NAN leaves the state alone, so the press at 0.9
  // lasts until -1.
  const double inputs[] = {0.5, 0.55, 0.4, 0.25, 0.3, NAN, 0.9, NAN, -1};
  const std::optional<bool> expected[] = {std::nullopt, true, std::nullopt, false, std::nullopt,
                                          std::nullopt, true, std::nullopt, false};
  for (size_t i = 0; i < std::size(inputs); ++i) {
    EXPECT_EQ(trigger.update(inputs[i]), expected[i]) << "input " << i;
  }
  trigger.update(1);
  trigger.reset();
  EXPECT_FALSE(trigger.pressed());
  // Had the reset left the trigger pressed, 0.1 would report a release.
  EXPECT_EQ(trigger.update(0.1), std::nullopt);
}

TEST(TriggerTest, OnBelowOffStillFollowsBothRules) {
  Trigger trigger(0.2, 0.6);
  EXPECT_EQ(trigger.update(0.3), true);
  // The current state picks the rule. With the thresholds crossed, 0.5 meets both, so repeating it
  // releases and then presses again.
  EXPECT_EQ(trigger.update(0.5), false);
  EXPECT_EQ(trigger.update(0.5), true);
}

TEST(VocabularyTest, RawValuesMatchExactly) {
  EXPECT_EQ(modeFromRawValue("Scroll & Zoom"), Mode::scroll);
  EXPECT_EQ(modeFromRawValue("WASD (games)"), Mode::wasd);
  EXPECT_EQ(modeFromRawValue("scroll"), std::nullopt);
  EXPECT_EQ(modeFromRawValue("mouse"), std::nullopt);
  EXPECT_EQ(axisFromRawValue("relYaw"), Axis::relYaw);
  EXPECT_EQ(axisFromRawValue("RelYaw"), std::nullopt);
  for (Mode mode : allModes) {
    EXPECT_EQ(modeFromRawValue(rawValue(mode)), mode);
  }
}

TEST(SettingsTest, DefaultsHaveOnlyTheVerticalScrollInverted) {
  Settings s;
  EXPECT_TRUE(s.invertScrollY);
  EXPECT_FALSE(s.invertScrollX);
  EXPECT_FALSE(s.invertZoom);
  EXPECT_FALSE(s.invertRotate);
  EXPECT_FALSE(s.reverseScroll);
  EXPECT_TRUE(s.zoomEnabled);
  EXPECT_FALSE(s.zoomWithScroll);
  // Checked first because the lookups below need their axes to be present.
  ASSERT_EQ(s.axes.size(), 5u);
  for (const auto& [axis, cfg] : s.axes) {
    EXPECT_FALSE(cfg.invert) << rawValue(axis);
  }
  EXPECT_EQ(s.axes.at(Axis::yaw), (AxisCfg{5, 55, 2, false}));
  EXPECT_EQ(s.axes.at(Axis::relYaw), (AxisCfg{4, 35, 1, false}));
  EXPECT_EQ(s.axes.at(Axis::center), (AxisCfg{3, 25, 1, false}));
  EXPECT_EQ(s.scrollEdgeY, (ScrollEdge{30, 22}));
  EXPECT_EQ(s.rotateRamp, (ScrollEdge{15, 15}));
  EXPECT_EQ(s.recenterFrames, 10);
  EXPECT_EQ(s.gameUprightResume, 40);
}

TEST(SettingsTest, PartialInitializerKeepsEveryOtherDefault) {
  Settings custom{.scrollSpeed = 900, .gameUprightResume = 45};
  Settings expected;
  expected.scrollSpeed = 900;
  expected.gameUprightResume = 45;
  // Comparing whole settings also catches a default lost in a field not named here; the inequality
  // below shows that the comparison notices changes.
  EXPECT_EQ(custom, expected);
  EXPECT_NE(custom, Settings{});
}

}  // namespace
}  // namespace oskavel
