/*
 * Drives EdgePadModel as a view would, with mouse presses, drags and keyboard steps, and checks
 * the values, ranges and reports that follow. The helper below turns degrees into view points by
 * the model's current ranges, and records each callback as a line of text. The ranges themselves
 * depend on the edges, ramps, stops and mode, so a point must be worked out after these are set
 * and, for a drag, after the press. Tables cover the rules for choosing a handle, snapping and
 * limiting. The rest covers holding and refitting ranges, the trail, speed and the readout.
 */
#include "settings/EdgePadModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/Preferences.h"

namespace oskavel {
namespace {

using Side = EdgePadModel::Side;

// The pad inside these bounds is 404 by 244 points with its centre at (210, 130).
const ViewRect bounds{0, 0, 420, 260};

// A pad that notes what it reports.
struct Pad {
  // The callbacks capture this, so a Pad must stay where it was built: a copy would still write to
  // the first one's calls. std::to_string prints six decimals, hence "30.000000" in the expected
  // lines.
  Pad() {
    model.onEdgesChanged = [this](double f, double b, double r, double l) {
      calls.push_back("edges " + std::to_string(f) + " " + std::to_string(b) + " " +
                      std::to_string(r) + " " + std::to_string(l));
    };
    model.onAccelerationChanged = [this](double f, double b, double t) {
      calls.push_back("ramps " + std::to_string(f) + " " + std::to_string(b) + " " +
                      std::to_string(t));
    };
    model.onStopChanged = [this](double f, double b, double r, double l) {
      calls.push_back("stops " + std::to_string(f) + " " + std::to_string(b) + " " +
                      std::to_string(r) + " " + std::to_string(l));
    };
  }
  // Degrees to view points by the current ranges, unclamped (a drag may leave the pad).
  ViewPoint at(PadDegrees d) const {
    // Maps -range to the near edge and +range to the far one, so larger degrees forward give a
    // larger y. With the default range of 59.4, 40 degrees forward lands at y = 8 + 244 * 99.4 /
    // 118.8, about 212.2.
    const ViewRect r = EdgePadModel::padRect(bounds);
    return {r.minX() + r.width * (d.x + model.rangeX()) / (2 * model.rangeX()),
            r.minY() + r.height * (d.y + model.rangeY()) / (2 * model.rangeY())};
  }
  // Returns void because the ASSERT macros need it. A failed assertion leaves this helper only,
  // and the calling test goes on.
  void drag(Side side, PadDegrees to) {
    ASSERT_TRUE(model.mouseDown(bounds, model.anchor(bounds, side)));
    ASSERT_EQ(model.dragging(), side);
    // The target is worked out after the press, so it uses the ranges that hold during the drag.
    model.mouseDragged(bounds, at(to));
    model.mouseUp();
  }
  EdgePadModel model;
  std::vector<std::string> calls;
};

TEST(EdgePadModel, RangesFollowTheValuesAndTheStops) {
  Pad pad;
  // The larger side sets each axis. Sideways, edge 10 plus ramp 10 is 20, and 1.32 times that is
  // 26.4; lengthwise, 30 plus 15 is 45, which gives 59.4.
  EXPECT_DOUBLE_EQ(pad.model.rangeX(), 26.4);
  EXPECT_DOUBLE_EQ(pad.model.rangeY(), 59.4);

  // An extent of 1 degree would give a tiny range, so this reaches the floor of 6 on both axes.
  pad.model.forward = pad.model.back = pad.model.right = pad.model.left = 1;
  pad.model.rampForward = pad.model.rampBack = pad.model.rampTurn = 0;
  EXPECT_DOUBLE_EQ(pad.model.rangeX(), 6);
  EXPECT_DOUBLE_EQ(pad.model.rangeY(), 6);

  Pad wasd;
  wasd.model.setWasd(true);
  wasd.model.stopGap = PadSides{6, 6, 3, 3};
  // Each side is its edge plus its gap: 30 + 6, 22 + 6, 10 + 3 and 10 + 3. In WASD mode the ranges
  // come from this box, at 1.2 times 13 and 36.
  EXPECT_EQ(wasd.model.stopBox(), (PadSides{36, 28, 13, 13}));
  EXPECT_DOUBLE_EQ(wasd.model.rangeX(), 15.6);
  EXPECT_DOUBLE_EQ(wasd.model.rangeY(), 43.2);
  EXPECT_FALSE(pad.model.stopBox()) << "no stops, no box";
}

TEST(EdgePadModel, MappingScalesEachAxisOnItsOwnAndClampsToThePad) {
  Pad pad;
  const ViewRect r = EdgePadModel::padRect(bounds);
  EXPECT_EQ(r, (ViewRect{8, 8, 404, 244}));
  EXPECT_EQ(pad.model.toPoints(bounds, {0, 0}), (ViewPoint{210, 130}));
  const ViewPoint corner = pad.model.toPoints(bounds, {26.4, 59.4});
  EXPECT_NEAR(corner.x, 412, 1e-9);
  EXPECT_NEAR(corner.y, 252, 1e-9);
  EXPECT_EQ(pad.model.toPoints(bounds, {-500, -500}), (ViewPoint{8, 8}));
  // 202 points is half the pad's width, so this point lies one whole range beyond the right edge,
  // at twice 26.4 degrees.
  const PadDegrees back = pad.model.toDegrees(bounds, {412 + 202, 130});
  EXPECT_DOUBLE_EQ(back.x, 2 * 26.4) << "to degrees is not clamped";
  // The trip through points and back divides and multiplies, so it is compared with a tolerance.
  const PadDegrees round = pad.model.toDegrees(bounds, pad.model.toPoints(bounds, {-7, 12}));
  EXPECT_NEAR(round.x, -7, 1e-9);
  EXPECT_NEAR(round.y, 12, 1e-9);
}

TEST(EdgePadModel, AnchorsSitOnTheirEdgesRampsAndStops) {
  Pad pad;
  pad.model.stopGap = PadSides{6, 6, 3, 3};
  // A ramp handle sits at edge plus ramp, such as 30 + 15 = 45 forward and 22 + 15 = 37 back. A
  // stop handle sits on its side of the stop box, halfway along the forward or right half: 13 / 2
  // = 6.5 across, or 36 / 2 = 18 up. The mode is still scroll here, so anchors for stops depend on
  // the gaps alone.
  const std::pair<Side, PadDegrees> cases[] = {
      {Side::forward, {0, 30}},     {Side::back, {0, -22}},      {Side::right, {10, 0}},
      {Side::left, {-10, 0}},       {Side::accForward, {0, 45}}, {Side::accBack, {0, -37}},
      {Side::accRight, {20, 0}},    {Side::accLeft, {-20, 0}},   {Side::stopForward, {6.5, 36}},
      {Side::stopBack, {6.5, -28}}, {Side::stopRight, {13, 18}}, {Side::stopLeft, {-13, 18}},
  };
  for (const auto& [side, degrees] : cases) {
    EXPECT_EQ(pad.model.anchorDegrees(side), degrees) << EdgePadModel::handleName(side);
  }
  // Without gaps there is no stop box, so a stop handle has no anchor at all.
  pad.model.stopGap.reset();
  EXPECT_FALSE(pad.model.anchorDegrees(Side::stopLeft));
}

TEST(EdgePadModel, HandlesOfferedFollowTheMode) {
  Pad pad;
  EXPECT_EQ(pad.model.handles().size(), 8u);
  EXPECT_EQ(pad.model.cursorRects(bounds).size(), 8u);
  pad.model.setWasd(true);
  pad.model.stopGap = PadSides{6, 6, 3, 3};
  const auto handles = pad.model.handles();
  // The order is part of the contract: it settles ties between handles, and the cursor checks
  // below index by it.
  EXPECT_EQ(handles, (std::vector<Side>{Side::forward, Side::back, Side::right, Side::left,
                                        Side::stopForward, Side::stopBack, Side::stopRight,
                                        Side::stopLeft}));
  const auto cursors = pad.model.cursorRects(bounds);
  EXPECT_TRUE(cursors[0].second) << "forward resizes up and down";
  EXPECT_FALSE(cursors[2].second) << "right resizes left and right";
  EXPECT_EQ(cursors[0].first.width, 24);
}

TEST(EdgePadModel, ATieBetweenTwoHandlesGoesToTheEarlierOne) {
  // Sizes that map exactly: the right and left edge handles 8 points either side of
  // the centre, both covering it.
  const ViewRect exact{0, 0, 400, 260};
  // The extent of 0.75 degrees falls under the floor, so the range is 6. The pad is 384 points
  // wide, so one degree is 192 / 6 = 32 points and a quarter of a degree is 8.
  Pad pad;
  pad.model.right = pad.model.left = 0.25;
  pad.model.rampTurn = 0.5;
  ASSERT_EQ(pad.model.anchor(exact, Side::right), (ViewPoint{208, 130}));
  ASSERT_EQ(pad.model.anchor(exact, Side::left), (ViewPoint{192, 130}));
  EXPECT_EQ(pad.model.hitHandle(exact, {200, 130}), Side::right);
  // This point is 7 from the left handle and 9 from the right one, so distance wins over order.
  EXPECT_EQ(pad.model.hitHandle(exact, {199, 130}), Side::left) << "otherwise the nearer one";
  // 13 points off the handles' line is outside both of them.
  EXPECT_FALSE(pad.model.hitHandle(exact, {200, 143}));
}

// One press at a position in degrees, the handle it should take, the values it should leave behind
// and the one report it should make.
struct PadClick {
  const char* name;
  bool wasd;
  PadDegrees at;
  Side chosen;
  double forward, rampForward, back, rampBack, right, left, rampTurn;
  const char* call;
};

// The click's side is chosen first, then the edge or the ramp, whichever is nearer in these cases:
// 40 is 5 from the ramp at 45 but 10 from the edge at 30. WASD mode has no ramp handles, so a
// click at 38 moves the edge. Moving an edge keeps the full-speed point: 45 - 38 = 7 snaps to a
// ramp of 8, and 37 - 26 = 11 snaps to 12.
const PadClick clicks[] = {
    {"AboveTheForwardRampSetsTheRamp",
     false,
     {0, 40},
     Side::accForward,
     30,
     10,
     22,
     15,
     10,
     10,
     10,
     "ramps 10.000000 15.000000 10.000000"},
    {"AboveTheForwardEdgeInWasdMovesTheEdge",
     true,
     {0, 38},
     Side::forward,
     38,
     8,
     22,
     15,
     10,
     10,
     10,
     "edges 38.000000 22.000000 10.000000 10.000000"},
    {"InsideNearTheRightEdgeMovesIt",
     false,
     {6, 3},
     Side::right,
     30,
     15,
     22,
     15,
     6,
     10,
     14,
     "edges 30.000000 22.000000 6.000000 10.000000"},
    {"FarLeftSetsTheTurnRamp",
     false,
     {-24, 1},
     Side::accLeft,
     30,
     15,
     22,
     15,
     10,
     10,
     14,
     "ramps 15.000000 15.000000 14.000000"},
    {"BelowTheBackEdgeMovesIt",
     false,
     {4, -26},
     Side::back,
     30,
     15,
     26,
     12,
     10,
     10,
     10,
     "edges 30.000000 26.000000 10.000000 10.000000"},
};

class PadClickTest : public ::testing::TestWithParam<PadClick> {};

TEST_P(PadClickTest, ClickInEmptySpaceChoosesBySideAndMovesAtOnce) {
  const PadClick& c = GetParam();
  Pad pad;
  pad.model.setWasd(c.wasd);
  // Worked out after setWasd, because the mode changes the ranges.
  const ViewPoint p = pad.at(c.at);
  // There is no drag and no release: the press alone must set the values and report them.
  ASSERT_TRUE(pad.model.mouseDown(bounds, p));
  EXPECT_EQ(pad.model.dragging(), c.chosen);
  EXPECT_EQ(pad.model.forward, c.forward);
  EXPECT_EQ(pad.model.rampForward, c.rampForward);
  EXPECT_EQ(pad.model.back, c.back);
  EXPECT_EQ(pad.model.rampBack, c.rampBack);
  EXPECT_EQ(pad.model.right, c.right);
  EXPECT_EQ(pad.model.left, c.left);
  EXPECT_EQ(pad.model.rampTurn, c.rampTurn);
  EXPECT_EQ(pad.calls, std::vector<std::string>{c.call});
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Clicks, PadClickTest, ::testing::ValuesIn(clicks),
                         [](const auto& row) { return std::string(row.param.name); });

// One drag from a handle's own anchor, with the values expected after the release.
struct PadDrag {
  const char* name;
  Side side;
  PadDegrees to;
  double forward, rampForward, right, rampTurn;
};

// An edge keeps its full-speed point if the ramp's limits allow. Forward, that point is 45: at 40
// the 5 left snaps to 6, at 50 nothing is left and the smallest ramp of 2 applies, and at the
// least edge of 2 the 43 left snaps to 44. Sideways, the steps and the least edge are 1 degree, so
// the ramps are 20 - 1 = 19 and 20 - 14 = 6.
const PadDrag drags[] = {
    {"ForwardEdgeUpKeepsFullSpeedWhereItWas", Side::forward, {0, 40}, 40, 6, 10, 10},
    {"ForwardEdgeFarUpLeavesTheSmallestRamp", Side::forward, {0, 50}, 50, 2, 10, 10},
    {"ForwardEdgeToNothingGivesTwo", Side::forward, {0, 0.4}, 2, 44, 10, 10},
    {"RightEdgeToNothingGivesOne", Side::right, {0.4, 0}, 30, 15, 1, 19},
    {"RightEdgeOutMovesTheSharedTurnRamp", Side::right, {14, 0}, 30, 15, 14, 6},
    {"ForwardEdgeBeyondNinetyStopsThere", Side::forward, {0, 200}, 90, 2, 10, 10},
    {"RampBeyondTheRangeStopsAtSixty", Side::accRight, {400, 0}, 30, 15, 10, 60},
};

class PadDragTest : public ::testing::TestWithParam<PadDrag> {};

TEST_P(PadDragTest, DragFollowsTheRules) {
  const PadDrag& c = GetParam();
  Pad pad;
  pad.drag(c.side, c.to);
  EXPECT_EQ(pad.model.forward, c.forward);
  EXPECT_EQ(pad.model.rampForward, c.rampForward);
  EXPECT_EQ(pad.model.right, c.right);
  EXPECT_EQ(pad.model.rampTurn, c.rampTurn);
  // The turn ramp is shared by both sides, so a drag on the right shifts the left's full-speed
  // point although its edge stays.
  EXPECT_EQ(pad.model.left, 10) << "the left edge stays";
}

INSTANTIATE_TEST_SUITE_P(Drags, PadDragTest, ::testing::ValuesIn(drags),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(EdgePadModel, AnEdgeDragReportsEdgesOnlyAndNothingWhenNothingChanged) {
  Pad pad;
  pad.drag(Side::right, {14, 0});
  EXPECT_EQ(pad.calls, std::vector<std::string>{"edges 30.000000 22.000000 14.000000 10.000000"})
      << "the ramp that moved with the edge is not reported on its own";
  pad.calls.clear();
  // 14.2 snaps to 14, the value already set, so no report is due.
  pad.drag(Side::right, {14.2, 0});
  EXPECT_TRUE(pad.calls.empty());
}

TEST(EdgePadModel, StopGapsSnapAndNeverGoBelowTheirMinimum) {
  Pad pad;
  pad.model.setWasd(true);
  pad.model.stopGap = PadSides{6, 6, 3, 3};
  // Gaps are measured from the edge. 20 lies inside the forward edge at 30, so the gap falls to
  // its minimum of 2.
  pad.drag(Side::stopForward, {6, 20});
  EXPECT_EQ(pad.model.stopGap, (PadSides{2, 6, 3, 3}));
  // 5 degrees lies inside the left edge at 10, and the sideways minimum is 1.
  pad.drag(Side::stopLeft, {-5, 10});
  EXPECT_EQ(pad.model.stopGap, (PadSides{2, 6, 3, 1}));
  // 33.3 - 22 = 11.3, which snaps to 12 in steps of 2.
  pad.drag(Side::stopBack, {6, -33.3});
  EXPECT_EQ(pad.model.stopGap, (PadSides{2, 12, 3, 1}));
  // A gap is also bounded above, at 60, however far the pointer goes.
  pad.drag(Side::stopRight, {400, 5});
  EXPECT_EQ(pad.model.stopGap, (PadSides{2, 12, 60, 1}));
  EXPECT_EQ(pad.calls.size(), 4u);
  EXPECT_EQ(pad.calls.back(), "stops 2.000000 12.000000 60.000000 1.000000");
}

TEST(EdgePadModel, RampDragsHoldTheScaleAndEdgeDragsRefitIt) {
  Pad pad;
  // 59 - 30 = 29 snaps to a ramp of 30, which makes the forward extent 60.
  pad.drag(Side::accForward, {0, 59});
  EXPECT_EQ(pad.model.rampForward, 30);
  ASSERT_TRUE(pad.model.heldRange());
  EXPECT_DOUBLE_EQ(pad.model.rangeY(), 1.08 * 60) << "grows only to 1.08 x the new extent";
  // The held range keeps its old value. The visible range is larger only because 1.08 * 60 = 64.8
  // exceeds 59.4; a full refit would give 1.32 * 60 = 79.2.
  EXPECT_DOUBLE_EQ(pad.model.heldRange()->y, 59.4);

  // 30.2 snaps back to 30, so the hold is dropped even though the edge keeps its value.
  pad.drag(Side::forward, {0, 30.2});
  EXPECT_FALSE(pad.model.heldRange()) << "an edge drag fits the ranges at once";
  EXPECT_FALSE(pad.model.frozenRange());

  pad.drag(Side::accRight, {25, 0});
  EXPECT_TRUE(pad.model.heldRange());
  pad.model.setWasd(true);
  EXPECT_FALSE(pad.model.heldRange()) << "a change of mode refits";
  pad.model.setWasd(false);
  pad.drag(Side::accRight, {30, 0});
  pad.model.refit();
  EXPECT_FALSE(pad.model.heldRange());
}

// The pad's range grows with its ramps, so each drag or step outward could reach a
// little further than the last; the ramps stop at their end all the same, and an edge
// moved inward does not push its ramp past it either.
TEST(EdgePadModel, RampsNeverPassTheirEnd) {
  // The end is 60 degrees, as the drag table above also shows.
  const double end = Preferences::rampRange.max;
  const struct {
    const char* name;
    Side ramp, edge;
    PadDegrees far;  // well beyond the pad, where a drag may go
    int right, up;   // one keyboard step outward
    // A pointer to member lets one loop check three different ramps. Right and left both name the
    // shared turn ramp.
    double EdgePadModel::*value;
  } cases[] = {
      {"forward", Side::accForward, Side::forward, {0, 1e4}, 0, 1, &EdgePadModel::rampForward},
      {"back", Side::accBack, Side::back, {0, -1e4}, 0, -1, &EdgePadModel::rampBack},
      {"right", Side::accRight, Side::right, {1e4, 0}, 1, 0, &EdgePadModel::rampTurn},
      {"left", Side::accLeft, Side::left, {-1e4, 0}, -1, 0, &EdgePadModel::rampTurn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pad pad;
    // Repeated drags let the range grow after each release, which is where a ramp could creep past
    // its end.
    for (int drag = 0; drag < 30; ++drag) {
      pad.drag(c.ramp, c.far);
      ASSERT_LE(pad.model.*c.value, end) << "drag " << drag;
    }
    EXPECT_EQ(pad.model.*c.value, end);
    for (int step = 0; step < 200; ++step) {
      pad.model.nudge(c.ramp, c.right, c.up);
    }
    EXPECT_EQ(pad.model.*c.value, end);
    // Set directly, with no callbacks. Edge 90 plus ramp 60 puts full speed at 150, so an edge
    // brought to the centre would need a ramp of nearly 150 to keep it there.
    pad.model.forward = pad.model.back = pad.model.right = pad.model.left = 90;
    pad.drag(c.edge, {0, 0});  // the edge moved to the centre
    EXPECT_EQ(pad.model.*c.value, end) << "the full-speed point stays only as far as the end";
  }
}

TEST(EdgePadModel, RangesStayFrozenWhileADragLasts) {
  Pad pad;
  ASSERT_TRUE(pad.model.mouseDown(bounds, pad.model.anchor(bounds, Side::accRight)));
  const double frozen = pad.model.rangeX();
  // 26 - 10 gives a ramp of 16. The range must not follow it yet, or the handle would slide away
  // under a still pointer.
  pad.model.mouseDragged(bounds, pad.at({26, 0}));
  EXPECT_EQ(pad.model.rampTurn, 16);
  EXPECT_EQ(pad.model.rangeX(), frozen);
  EXPECT_FALSE(pad.model.mouseDown(bounds, {2, 2})) << "outside the pad rectangle";
  pad.model.mouseUp();
  // After the release a move has no handle to act on, so it returns false.
  EXPECT_FALSE(pad.model.mouseDragged(bounds, pad.at({0, 0})));
}

TEST(EdgePadModel, KeyboardStepsUseTheDragRules) {
  Pad pad;
  // A forward or back step is 2 degrees and a sideways step is 1. The ramp follows as in a drag:
  // 45 - 32 = 13.
  pad.model.nudge(Side::forward, 0, 1);
  EXPECT_EQ(pad.model.forward, 32);
  EXPECT_EQ(pad.model.rampForward, 14) << "13 degrees of ramp snap to 14";
  pad.model.nudge(Side::back, 0, 1);
  EXPECT_EQ(pad.model.back, 20) << "up moves the back edge toward the centre";
  pad.model.nudge(Side::accRight, 1, 0);
  EXPECT_EQ(pad.model.rampTurn, 11);
  pad.model.nudge(Side::right, 0, 1);
  EXPECT_EQ(pad.calls.size(), 3u) << "a step across the handle's axis changes nothing";
  pad.model.nudge(Side::stopLeft, -1, 0);
  EXPECT_EQ(pad.calls.size(), 3u) << "no stops, no stop step";
  EXPECT_FALSE(pad.model.dragging());
}

TEST(EdgePadModel, TheTrailKeepsTheNinetyNewestPoses) {
  Pad pad;
  // 91 poses are one more than the trail holds, so the pose with x = 0 drops out and x = 1 becomes
  // the oldest.
  for (int i = 0; i < 91; ++i) {
    pad.model.setValue(PadDegrees{static_cast<double>(i), 0});
  }
  ASSERT_EQ(pad.model.trail().size(), 90u);
  EXPECT_EQ(pad.model.trail().front().x, 1);
  // Losing the pose clears the value but neither adds to the trail nor empties it; clearTrail does
  // that.
  pad.model.setValue(std::nullopt);
  EXPECT_EQ(pad.model.trail().size(), 90u);
  EXPECT_FALSE(pad.model.value());
  pad.model.clearTrail();
  EXPECT_TRUE(pad.model.trail().empty());
}

TEST(EdgePadModel, SpeedIsZeroInsideAndOneAtFullSpeed) {
  Pad pad;
  EXPECT_EQ(pad.model.speed(0, 0), 0);
  // 5 and 20 are inside the right edge of 10 and the forward edge of 30, so neither axis gives
  // speed.
  EXPECT_EQ(pad.model.speed(5, 20), 0);
  EXPECT_FALSE(pad.model.beyondEdges({5, 20}));
  // Full speed starts at 30 + 15 = 45 degrees. 59 is beyond it and stays at 1, while 36 below lies
  // between edge and full speed.
  EXPECT_EQ(pad.model.speed(0, 59), 1);
  EXPECT_GT(pad.model.speed(0, 36), 0);
  EXPECT_LT(pad.model.speed(0, 36), 1);
  EXPECT_TRUE(pad.model.beyondEdges({0, 36}));
  const Settings settings = pad.model.padSettings();
  // The single turn ramp fills both halves of the sideways setting.
  EXPECT_EQ(settings.scrollRampX, (ScrollEdge{10, 10}));
  EXPECT_EQ(settings.scrollEdgeY, (ScrollEdge{30, 22}));
}

TEST(EdgePadModel, ReadoutNamesLeanTurnAndSpeed) {
  // The scale of 0.5 applies to the lean only: 25 becomes 12.5 and reads 13, while a turn of -3.6
  // reads 4. Signs show as arrows, and a value that rounds to 0 gets the two-way arrow. Speed 0
  // leaves the percentage out, and 0.574 reads 57%.
  const std::tuple<PadDegrees, double, const char*> cases[] = {
      {{0.4, -0.6}, 0, "\u2195 0\u00B0  \u2194 0\u00B0"},
      {{-3.6, 25}, 0, "\u2191 13\u00B0  \u2190 4\u00B0"},
      {{-3.6, 25}, 0.574, "\u2191 13\u00B0  \u2190 4\u00B0  57%"},
      {{12, -40}, 1, "\u2193 20\u00B0  \u2192 12\u00B0  100%"},
  };
  for (const auto& [pose, speed, text] : cases) {
    EXPECT_EQ(EdgePadModel::readout(pose, speed, 0.5), text);
  }
}

}  // namespace
}  // namespace oskavel
