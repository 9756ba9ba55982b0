/*
 * Checks the model behind a one-line meter that has a negative and a positive edge: its geometry
 * in view points, which edge a press takes, drags, key steps and labels. A test turns a share of
 * the track into a point, feeds it to mouseDown, mouseDragged and mouseUp in that order, then
 * reads the edges back and counts the reports. Edges are stored as magnitudes from 0 to 90, while
 * rounding and labels work in shown degrees, the stored ones times displayScale.
 */
#include "settings/EdgeMeterModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace oskavel {
namespace {

const ViewRect bounds{0, 0, 420, 44};

// A meter as the Settings window sets it up, that notes every report.
struct Meter {
  Meter() {
    model.displayScale = 0.5;
    // The callback captures this, so a Meter has to stay where it was built; a copy would go on
    // reporting into the first one.
    model.onEdgesChanged = [this](double pos, double neg) { reports.push_back({pos, neg}); };
  }
  // The point at share t of the track's width, on its middle line.
  ViewPoint along(double t) const {
    // t may lie outside 0 to 1: -2 gives x = 8 - 2 x 404 = -800, which is how the tests drag past
    // an end.
    const ViewRect track = model.track(bounds);
    return {track.minX() + t * track.width, track.midY()};
  }
  EdgeMeterModel model;
  std::vector<std::pair<double, double>> reports;
};

TEST(EdgeMeterModel, GeometryFollowsTheBounds) {
  EdgeMeterModel model;
  EXPECT_EQ(model.track(bounds), (ViewRect{8, 12, 404, 12}));
  EXPECT_DOUBLE_EQ(model.x(bounds, 0), 210);
  EXPECT_DOUBLE_EQ(model.x(bounds, -200), 8) << "values beyond the range sit on the ends";
  EXPECT_DOUBLE_EQ(model.x(bounds, 200), 412);
  EXPECT_EQ(model.handleRect(bounds, 0), (ViewRect{202, 4, 16, 28}));
  // The range is -90 to 90, so 180 degrees share 404 points. With both edges at 30 the negative
  // zone covers -90 to -30, a share of 60/180, and the positive one starts at (30 + 90) / 180.
  EXPECT_EQ(model.negativeZone(bounds), (ViewRect{8, 12, 404.0 * 60 / 180, 12}));
  EXPECT_DOUBLE_EQ(model.positiveZone(bounds).minX(), 8 + 404.0 * 120 / 180);
  EXPECT_DOUBLE_EQ(model.positiveZone(bounds).maxX(), 412);
  const auto cursors = model.cursorRects(bounds);
  ASSERT_EQ(cursors.size(), 2u);
  EXPECT_DOUBLE_EQ(cursors[0].minY(), 4) << "the handle reaches lower than the grown zone";
  EXPECT_DOUBLE_EQ(cursors[0].maxY(), 32);
}

struct MeterPress {
  const char* name;
  double edgePos, edgeNeg;
  ViewPoint (*where)(const Meter&);
  std::optional<EdgeMeterModel::Side> side;
  double expectPos, expectNeg;
  const char* negLabel;
  const char* posLabel;
};

// Share t of the track stands for 180t - 90 stored degrees, which are halved for display, rounded
// to a whole number and doubled again. At 0.25 that is -45, shown as 22.5, rounded to 23 and
// stored as 46; at 0.41 it is -16.2, shown as 8.1 and stored as 16.
const MeterPress presses[] = {
    {"QuarterWayDragsTheNegativeEdgeRoundedAwayFromZero", 30, 30,
     [](const Meter& m) { return m.along(0.25); }, EdgeMeterModel::Side::neg, 30, 46,
     "\u221223\u00B0", "+15\u00B0"},
    {"JustLeftOfCentreSnapsToWholeShownDegrees", 30, 30,
     [](const Meter& m) { return m.along(0.41); }, EdgeMeterModel::Side::neg, 30, 16,
     "\u22128\u00B0", "+15\u00B0"},
    {"RightOfCentreDragsThePositiveEdge", 30, 30, [](const Meter& m) { return m.along(0.75); },
     EdgeMeterModel::Side::pos, 46, 30, "\u221215\u00B0", "+23\u00B0"},
    {"PressLeftOfTheTrackStartsNothing", 30, 30, [](const Meter& m) { return m.along(-0.3); },
     std::nullopt, 30, 30, "\u221215\u00B0", "+15\u00B0"},
    {"OverlappingSidesTakeTheNegativeEdge", 0, 0, [](const Meter& m) { return m.along(0.5); },
     EdgeMeterModel::Side::neg, 0, 0, "\u22120\u00B0", "+0\u00B0"},
    {"NineAboveTheTrackOutsideTheHandlesStartsNothing", 30, 30,
     [](const Meter& m) {
       // The track ends at 24 and a handle reaches up to 32, so y = 33 is just past both.
       return ViewPoint{m.along(0.5).x, m.model.track(bounds).maxY() + 9};
     },
     std::nullopt, 30, 30, "\u221215\u00B0", "+15\u00B0"},
    {"OnTheHandleAboveTheTrackDragsIt", 30, 30,
     [](const Meter& m) {
       // Three points right of the handle are 3 x 180 / 404 = 1.34 degrees, so 31.34 is shown as
       // 15.67, rounds to 16 and is stored as 32.
       return ViewPoint{m.model.x(bounds, 30) + 3, m.model.track(bounds).maxY() + 7};
     },
     EdgeMeterModel::Side::pos, 32, 30, "\u221215\u00B0", "+16\u00B0"},
};

class MeterPressTest : public ::testing::TestWithParam<MeterPress> {};

TEST_P(MeterPressTest, PressMovesTheChosenEdgeToThePointer) {
  const MeterPress& c = GetParam();
  Meter meter;
  meter.model.edgePos = c.edgePos;
  meter.model.edgeNeg = c.edgeNeg;
  const bool pressed = meter.model.mouseDown(bounds, c.where(meter));
  EXPECT_EQ(pressed, c.side.has_value());
  EXPECT_EQ(meter.model.dragging(), c.side);
  EXPECT_DOUBLE_EQ(meter.model.edgePos, c.expectPos);
  EXPECT_DOUBLE_EQ(meter.model.edgeNeg, c.expectNeg);
  EXPECT_EQ(meter.model.negativeLabel(), c.negLabel);
  EXPECT_EQ(meter.model.positiveLabel(), c.posLabel);
  // A press that takes an edge reports at once, even when the value stays as it was, as in the
  // case with both edges at 0.
  EXPECT_EQ(meter.reports.size(), c.side ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Presses, MeterPressTest, ::testing::ValuesIn(presses),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(EdgeMeterModel, DragsStayWithinZeroAndTheRangeAndReportEveryStep) {
  Meter meter;
  ASSERT_TRUE(meter.model.mouseDown(bounds, meter.along(0.3)));
  ASSERT_EQ(meter.model.dragging(), EdgeMeterModel::Side::neg);
  meter.model.mouseDragged(bounds, meter.along(0.8));
  EXPECT_EQ(meter.model.edgeNeg, 0) << "never negative";
  meter.model.mouseDragged(bounds, meter.along(-2));
  EXPECT_EQ(meter.model.edgeNeg, 90);
  EXPECT_EQ(meter.model.negativeLabel(), "\u221245\u00B0");
  meter.model.mouseDragged(bounds, meter.along(-2));
  EXPECT_EQ(meter.reports.size(), 4u) << "also a step that changes nothing is reported";
  EXPECT_EQ(meter.reports.back(), std::make_pair(30.0, 90.0));

  meter.model.mouseUp();
  EXPECT_FALSE(meter.model.dragging());
  EXPECT_FALSE(meter.model.mouseDragged(bounds, meter.along(0.5)));
  EXPECT_EQ(meter.reports.size(), 4u);
}

TEST(EdgeMeterModel, TheDotTurnsGreenOnlyBeyondAnEdge) {
  EdgeMeterModel model;
  // The comparison is strict: a value exactly on an edge is not beyond it, and no value at all
  // counts as inside.
  const std::pair<std::optional<double>, bool> cases[] = {{std::nullopt, false}, {30.0, false},
                                                          {30.5, true},          {-30.0, false},
                                                          {-31.0, true},         {200.0, true}};
  for (const auto& [value, beyond] : cases) {
    model.value = value;
    EXPECT_EQ(model.valueBeyondEdge(), beyond) << value.value_or(-999);
  }
}

TEST(EdgeMeterModel, LabelsStayInsideTheBounds) {
  // A label 40 wide is centred on x and then held between 0 and 420 - 40 = 380, so 415 gives 380
  // and not 395.
  const std::pair<double, double> cases[] = {{210, 190}, {5, 0}, {415, 380}, {200, 180}};
  for (const auto& [x, left] : cases) {
    EXPECT_DOUBLE_EQ(EdgeMeterModel::labelLeft(bounds, x, 40), left) << x;
  }
  EXPECT_DOUBLE_EQ(EdgeMeterModel::labelLeft({0, 0, 30, 44}, 15, 40), -10)
      << "too narrow: the upper limit wins";
}

TEST(EdgeMeterModel, KeyboardStepsMoveByWholeShownDegrees) {
  Meter meter;
  meter.model.edgePos = 35;  // shows 18: 17.5 rounds away from zero
  meter.model.nudge(EdgeMeterModel::Side::pos, 1);
  // The step starts from the shown 18, so one more is 19, stored as 38.
  EXPECT_EQ(meter.model.edgePos, 38);
  meter.model.nudge(EdgeMeterModel::Side::neg, -20);
  EXPECT_EQ(meter.model.edgeNeg, 0);
  meter.model.nudge(EdgeMeterModel::Side::neg, 100);
  EXPECT_EQ(meter.model.edgeNeg, 90);
  EXPECT_EQ(meter.reports.size(), 3u);
}

TEST(EdgeMeterModel, ANarrowViewStartsNoDrag) {
  Meter meter;
  // The track is inset by 8 on both sides, so a view 16 wide leaves it no width to map a point on.
  EXPECT_FALSE(meter.model.mouseDown({0, 0, 16, 44}, {8, 18}));
  EXPECT_TRUE(meter.reports.empty());
}

}  // namespace
}  // namespace oskavel
