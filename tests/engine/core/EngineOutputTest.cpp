/*
 * Drives the engine through a rig with a recording sink and checks the calls that each tick posts
 * for a held pose. A test feeds frames with hold, which settle the axes, then calls tick with a
 * time step, which turns the axes into scroll, rotate, zoom, pointer, button or key calls
 * according to the mode. Fractions carried between ticks and the buttons and keys held down are
 * state that outlives a tick, so the order of hold and tick matters. Later tests cover releaseAll,
 * the separate set of game keys, and the activity readings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTestSupport.h"

namespace oskavel::test {
namespace {

// Output tests look at one tick at a time, so a lean may arrive in one frame.
Settings noMute(Settings settings = {}) {
  // Overrides whatever the caller passed, so a case cannot turn muting back on through its own
  // settings.
  settings.muteOnJump = false;
  // Keeps the neutral pose fixed, so the expected numbers depend on the held frame alone.
  settings.autoRecenter = false;
  return settings;
}

// Vertical amounts in posting order; a forward lean scrolls with negative values unless scrolling
// is reversed.
std::vector<int64_t> scrollDys(const RecordingSink& sink) {
  std::vector<int64_t> dys;
  for (const ScrollCall& call : sink.callsOf<ScrollCall>()) {
    dys.push_back(call.dy);
  }
  return dys;
}

// The checks use the size of the whole recording, so even a query for the cursor or the screen
// would fail them. The muted rig keeps the default settings because noMute would stop the jump
// from muting.
TEST(EngineOutputTest, TickDoesNothingWhileRecenteringMutedOffOrWithoutSink) {
  EngineRig recentering(noMute());
  recentering.engine.recenter();
  recentering.engine.tick(0.01);
  EXPECT_EQ(recentering.sink->size(), 0u);

  EngineRig muted;
  muted.hold(leanFrame(60));  // a jump: mutes
  muted.engine.tick(0.01);
  EXPECT_EQ(muted.sink->size(), 0u);

  EngineRig off(noMute(), Mode::off);
  off.hold(leanFrame(60));
  off.engine.tick(0.01);
  EXPECT_EQ(off.sink->size(), 0u);
}

// The first tick posts 3 of 3.75 pixels and carries 0.75. The two ticks without a sink must
// neither add to that nor clear it: 0.75 + 3.75 = 4.5 posts 4, while a cleared carry would post 3
// and a growing one 12.
TEST(EngineOutputTest, TickWithoutSinkKeepsTheCarries) {
  EngineRig rig(noMute(Settings{.scrollSpeed = 375}));
  rig.hold(leanFrame(60));  // full forward pad output: 3.75 pixels a tick
  rig.engine.tick(0.01);
  rig.engine.sink.reset();
  rig.engine.tick(0.01);
  rig.engine.tick(0.01);
  rig.engine.sink = rig.sink;
  rig.engine.tick(0.01);
  EXPECT_EQ(scrollDys(*rig.sink), (std::vector<int64_t>{-3, -4}));
}

// Whole pixels are cut toward zero and the rest is kept: 3.75 posts 3, then 4.5, 4.25 and 4.0 post
// 4 each, then 3.75 posts 3 again. Reversing must give the exact mirror image, which rounding down
// would not, since -3.75 would become -4.
TEST(EngineOutputTest, ScrollCarriesTheFractionWithItsSign) {
  for (bool reverse : {false, true}) {
    EngineRig rig(noMute(Settings{.scrollSpeed = 375, .reverseScroll = reverse}));
    rig.hold(leanFrame(60));
    for (int i = 0; i < 5; ++i) {
      rig.engine.tick(0.01);
    }
    std::vector<int64_t> expected{-3, -4, -4, -4, -3};
    if (reverse) {
      for (int64_t& dy : expected) {
        dy = -dy;
      }
    }
    EXPECT_EQ(scrollDys(*rig.sink), expected) << "reverseScroll " << reverse;
  }
}

TEST(EngineOutputTest, SideScrollRunsAtTheSpeedFactorOfItsAxis) {
  EngineRig rig(noMute());
  rig.hold(leanFrame(0, 0, 30));  // seat turned far right: full horizontal output
  rig.engine.tick(0.02);          // 1500 x 0.5 x 0.02 = 15
  EXPECT_EQ(rig.sink->outputCalls(), (std::vector<SinkCall>{ScrollCall{0, 15, Modifiers::none()}}));
  // Settings and speed factor are read afresh by the next tick. The first tick came out at exactly
  // 15 with no fraction left, so the second is simply doubled and negated.
  rig.engine.settings.invertScrollX = true;
  rig.engine.speedFactor = 2;
  rig.engine.tick(0.02);
  EXPECT_EQ(rig.sink->callsOf<ScrollCall>().back(), (ScrollCall{0, -30, Modifiers::none()}));
}

// Past the edge, each direction ramps to 1 and then stays there. Forward, 37.5 is 7.5 into a ramp
// of 15, and 0.5 squared is 0.25; sideways the ramp is linear, so 15 is 5 of 10 and gives 0.5. The
// corner point lies at 0.6 and 0.67 of its two edges, which add up to more than 1, so only a shape
// above 1 keeps it inside.
TEST(EngineOutputTest, ScrollPadMapsLeanBeyondTheSuperellipse) {
  struct Case {
    const char* what;
    Settings settings;
    double x, y;
    Point out;
  } cases[] = {
      {"on the forward edge", Settings{}, 0, 30, {0, 0}},
      {"half way up the forward ramp", Settings{}, 0, 37.5, {0, 0.25}},
      {"end of the forward ramp", Settings{}, 0, 45, {0, 1}},
      {"beyond the ramp", Settings{}, 0, 80, {0, 1}},
      {"half way back", Settings{}, 0, -29.5, {0, -0.25}},
      {"half way right", Settings{}, 15, 0, {0.5, 0}},
      {"full left", Settings{}, -20, 0, {-1, 0}},
      {"inside a corner", Settings{}, 6, 20, {0, 0}},
      {"edge 0 acts as 0.5", Settings{.scrollEdgeX = {0, 0}}, 1, 0, {0.05, 0}},
      {"ramp 0.5 doubles", Settings{.scrollRampX = {0.5, 0.5}}, 10.2, 0, {0.4, 0}},
      {"shape below 1 acts as 1", Settings{.scrollShape = 0.5}, 10, 30, {0.5, 1}},
      {"not a number", Settings{}, std::nan(""), 40, {0, 0}},
      {"no y axis: linear", Settings{.scrollY = std::nullopt}, 0, 37.5, {0, 0.5}},
  };
  // With shape 1 the point (10, 30) has edge fractions 1 + 1 = 2, so the border is crossed half
  // way, at (5, 15). The remaining 5 of 10 and 15 of 15 give 0.5 and 1. An edge of 0 is raised to
  // 0.5, so x = 1 leaves 0.5 of a ramp of 10, or 0.05.
  for (const Case& c : cases) {
    Point out = Engine::scrollPad(c.x, c.y, c.settings);
    EXPECT_NEAR(out.x, c.out.x, 1e-9) << c.what;
    EXPECT_NEAR(out.y, c.out.y, 1e-9) << c.what;
  }
}

// The edge is 35 and the ramp 15, so 42.5 is half way and the axis's exponent of 2 turns 0.5 into
// 0.25. With a ramp of 0.5, 35.2 is 0.4 of the way and gives 0.16.
TEST(EngineOutputTest, EdgeValueRampsPastTheEdge) {
  struct Case {
    const char* what;
    Settings settings;
    std::optional<Axis> axis;
    double yaw;
    double out;
  } cases[] = {
      {"at the edge", Settings{}, Axis::yaw, 35, 0},
      {"half way, quadratic", Settings{}, Axis::yaw, 42.5, 0.25},
      {"full", Settings{}, Axis::yaw, 50, 1},
      {"beyond", Settings{}, Axis::yaw, 70, 1},
      {"other side", Settings{}, Axis::yaw, -42.5, -0.25},
      {"no axis", Settings{}, std::nullopt, 50, 0},
      {"inverted", Settings{.axes = {{Axis::yaw, {5, 55, 2, true}}}}, Axis::yaw, 42.5, -0.25},
      {"no shaping: linear", Settings{.axes = {}}, Axis::yaw, 42.5, 0.5},
      {"small ramp doubles", Settings{.rotateRamp = {0.5, 0.5}}, Axis::yaw, 35.2, 0.16},
  };
  for (const Case& c : cases) {
    EngineRig rig(noMute(c.settings));
    rig.hold(leanFrame(0, c.yaw));
    // Edge and ramp come from the rig's own settings, so a case that changes them is measured with
    // its own values.
    const Settings& s = rig.engine.settings;
    EXPECT_NEAR(rig.engine.edgeValue(c.axis, s.rotateEdge, s.rotateRamp), c.out, 1e-9) << c.what;
  }
}

// Five ticks make four calls: coming back inside the edge posts one ended call with amount 0, and
// the next tick there posts nothing. Leaning out again starts a new gesture, now with the sign
// flipped by invertRotate.
TEST(EngineOutputTest, RotateBeginsChangesAndEnds) {
  EngineRig rig(noMute());
  rig.hold(leanFrame(0, 50));
  rig.engine.tick(0.01);
  rig.engine.tick(0.01);
  rig.hold(leanFrame(0, 20));
  rig.engine.tick(0.01);
  rig.engine.tick(0.01);
  rig.engine.settings.invertRotate = true;
  rig.hold(leanFrame(0, 50));
  rig.engine.tick(0.01);
  std::vector<RotateCall> expected{{-1.2, GesturePhase::began},
                                   {-1.2, GesturePhase::changed},
                                   {0, GesturePhase::ended},
                                   {1.2, GesturePhase::began}};
  auto calls = rig.sink->callsOf<RotateCall>();
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_NEAR(calls[i].amount, expected[i].amount, 1e-9) << i;
    EXPECT_EQ(calls[i].phase, expected[i].phase) << i;
  }
}

// Splits the angle evenly between the shells with opposite signs. The yaw axis is the sum of both
// shells and stays 0, while relYaw, right minus left, gets the full angle.
OskavelFrame kneesOpen(double relYaw) {
  return seatedFrame(0, -relYaw / 2, 0, relYaw / 2);
}

// At full value a tick of 0.1 s is worth one key and a tick of 0.05 s half a key, so three short
// ticks add up to 1.5 and post one. In rows that expect no keys, the key column has no effect.
TEST(EngineOutputTest, ZoomKeysFollowTheZoomValue) {
  struct Case {
    const char* what;
    Settings settings;
    double relYaw, dt;
    int ticks;
    size_t keys;
    ZoomKey key;
  } cases[] = {
      {"ten a second at full value", Settings{}, 40, 0.1, 10, 10, ZoomKey::zoomIn},
      {"at most one per 0.05 tick", Settings{}, 40, 0.05, 3, 1, ZoomKey::zoomIn},
      {"closing zooms out", Settings{}, -40, 0.1, 3, 3, ZoomKey::zoomOut},
      {"inverted", Settings{.invertZoom = true}, 40, 0.1, 3, 3, ZoomKey::zoomOut},
      {"disabled", Settings{.zoomEnabled = false}, 40, 0.1, 3, 0, ZoomKey::zoomIn},
      {"no axis", Settings{.zoomAxis = std::nullopt}, 40, 0.1, 3, 0, ZoomKey::zoomIn},
  };
  for (const Case& c : cases) {
    EngineRig rig(noMute(c.settings));
    rig.hold(kneesOpen(c.relYaw));
    for (int i = 0; i < c.ticks; ++i) {
      rig.engine.tick(c.dt);
    }
    auto keys = rig.sink->callsOf<ZoomKeyCall>();
    EXPECT_EQ(keys.size(), c.keys) << c.what;
    for (const ZoomKeyCall& call : keys) {
      EXPECT_EQ(call.key, c.key) << c.what;
    }
    EXPECT_TRUE(rig.sink->callsOf<ScrollCall>().empty()) << c.what;
  }
}

// Two half steps on either side of a closed pose must not add up to a key. Had the first half
// survived, the third tick would already have posted one; instead the fourth tick completes the
// step.
TEST(EngineOutputTest, ZoomValueOfZeroDiscardsTheCarry) {
  EngineRig rig(noMute());
  rig.hold(kneesOpen(40));
  rig.engine.tick(0.05);  // half a step carried
  rig.hold(kneesOpen(0));
  rig.engine.tick(0.05);
  rig.hold(kneesOpen(40));
  rig.engine.tick(0.05);
  EXPECT_TRUE(rig.sink->callsOf<ZoomKeyCall>().empty());
  rig.engine.tick(0.05);
  EXPECT_EQ(rig.sink->callsOf<ZoomKeyCall>().size(), 1u);
}

// A huge speed factor must not leave a backlog that keeps zooming after the speed is normal again.
// The cap limits one tick, and the bounded rest allows a single further key, after which a tenth
// of a step per tick is too little for another.
TEST(EngineOutputTest, ZoomStepsOfOneTickAreCappedAndTheRestBounded) {
  EngineRig rig(noMute());
  rig.hold(kneesOpen(40));
  rig.engine.speedFactor = 1e12;
  rig.engine.tick(0.05);
  EXPECT_EQ(rig.sink->callsOf<ZoomKeyCall>().size(), size_t(Engine::maxZoomStepsPerTick));
  rig.engine.speedFactor = 1;
  rig.engine.tick(0.01);  // at most the one held-back step plus a tenth
  EXPECT_EQ(rig.sink->callsOf<ZoomKeyCall>().size(), size_t(Engine::maxZoomStepsPerTick) + 1);
  rig.engine.tick(0.01);
  EXPECT_EQ(rig.sink->callsOf<ZoomKeyCall>().size(), size_t(Engine::maxZoomStepsPerTick) + 1);

  rig.engine.speedFactor = std::numeric_limits<double>::infinity();
  rig.sink->clear();
  rig.engine.tick(0.01);
  EXPECT_EQ(rig.sink->size(), 0u) << "an endless carry is dropped";
}

// Closing the knees gives -6 with the command modifier in both runs, so reverseScroll changes
// ordinary scrolling but not the direction of zooming.
TEST(EngineOutputTest, ZoomByScrollingPostsCommandScrollsUnreversed) {
  for (bool reverse : {false, true}) {
    EngineRig rig(noMute(Settings{.zoomWithScroll = true, .reverseScroll = reverse}));
    rig.hold(kneesOpen(-40));
    rig.engine.tick(0.01);  // 600 x 0.01 = 6 pixels
    EXPECT_EQ(rig.sink->outputCalls(), (std::vector<SinkCall>{ScrollCall{-6, 0, Modifiers::cmd()}}))
        << "reverseScroll " << reverse;
  }
}

// The position is clamped but the delta is not: 1915 + 16 = 1931 becomes 1919, while the call
// still reports a movement of 16. The bounds and the cursor are read before the move is posted.
TEST(EngineOutputTest, PointerIsKeptOnScreenWithTheFullDelta) {
  EngineRig rig(noMute(), Mode::mouse);
  rig.sink->setScreenBounds({0, 0, 1919, 1079});
  rig.sink->setCursor({1915, 1077});
  rig.hold(leanFrame(60, 60));  // full right and down: 16 pixels a 0.01 tick
  rig.engine.tick(0.01);
  EXPECT_EQ(rig.sink->calls(), (std::vector<SinkCall>{ScreenBoundsCall{}, CursorCall{},
                                                      MoveCall{1919, 1079, 16, 16, std::nullopt}}));
  rig.sink->setCursor({10, 5});
  rig.hold(leanFrame(-60, -60));
  rig.engine.tick(0.01);
  EXPECT_EQ(rig.sink->callsOf<MoveCall>().back(), (MoveCall{0, 0, -16, -16, std::nullopt}));
}

// The angles press and release the left button, then the right one: 24 presses, 12 is low enough
// to release, and the negative side belongs to the other button.
TEST(EngineOutputTest, ClicksFollowTheClickAxisAndDragTheHeldButton) {
  EngineRig rig(noMute(), Mode::mouse);
  rig.sink->setCursor({100, 100});
  const double relYaws[] = {24, 12, -24, 0};
  for (double relYaw : relYaws) {
    OskavelFrame frame = kneesOpen(relYaw);
    // Adding the same 30 to both shell yaws leaves their difference, and so the click axis,
    // unchanged.
    frame.v[1] += 30;  // and swing right: yaw 60 moves the pointer
    frame.v[4] += 30;
    rig.hold(frame);
    rig.engine.tick(0.01);
  }
  EXPECT_EQ(rig.sink->callsOf<ButtonCall>(), (std::vector<ButtonCall>{{Button::left, true},
                                                                      {Button::left, false},
                                                                      {Button::right, true},
                                                                      {Button::right, false}}));
  auto moves = rig.sink->callsOf<MoveCall>();
  ASSERT_EQ(moves.size(), 4u);
  // Each tick moves with the button state from before its own clicks.
  EXPECT_EQ(moves[0].drag, std::nullopt);
  EXPECT_EQ(moves[1].drag, Button::left);
  EXPECT_EQ(moves[2].drag, std::nullopt);
  EXPECT_EQ(moves[3].drag, Button::right);
}

TEST(EngineOutputTest, ClickThresholdsAreThoseTheEngineWasMadeWith) {
  EngineRig rig(noMute(Settings{.clickOn = 0.9, .clickOff = 0.8}), Mode::mouse);
  rig.engine.settings.clickOn = 0.1;
  rig.hold(kneesOpen(24));  // 0.57: below the 0.9 the engine was made with
  rig.engine.tick(0.01);
  EXPECT_TRUE(rig.sink->callsOf<ButtonCall>().empty());
  rig.hold(kneesOpen(40));
  rig.engine.tick(0.01);
  EXPECT_EQ(rig.sink->callsOf<ButtonCall>(), (std::vector<ButtonCall>{{Button::left, true}}));
}

// Opposite shell pitches cancel in the pitch axis, so the pointer stays put and only the
// difference of 50 scrolls.
TEST(EngineOutputTest, MouseModeScrollsWithOneKneeDown) {
  EngineRig rig(noMute(), Mode::mouse);
  rig.hold(seatedFrame(-25, 0, 25, 0));  // relPitch 50: full
  rig.engine.tick(0.01);
  EXPECT_EQ(rig.sink->outputCalls(), (std::vector<SinkCall>{ScrollCall{12, 0, Modifiers::none()}}));
}

// A carry is converted to a 64-bit integer before it is posted, so a value that is not finite or
// does not fit has to be dropped instead.
TEST(EngineOutputTest, CarriesThatAreNotFiniteOrTooLargeAreDropped) {
  struct Case {
    const char* what;
    Mode mode;
    Settings settings;
    double speedFactor;
  } cases[] = {
      {"scroll, endless", Mode::scroll, noMute(), std::numeric_limits<double>::infinity()},
      {"scroll, not a number", Mode::scroll, noMute(), std::nan("")},
      {"scroll, beyond 64 bits", Mode::scroll, noMute(), 1e300},
      {"mouse, endless", Mode::mouse, noMute(), std::numeric_limits<double>::infinity()},
      {"mouse, beyond 64 bits", Mode::mouse, noMute(), 1e20},
      {"zoom scroll, beyond 64 bits", Mode::scroll,
       noMute(Settings{.scrollY = std::nullopt, .zoomWithScroll = true}), 1e300},
  };
  for (const Case& c : cases) {
    EngineRig rig(c.settings, c.mode);
    rig.hold(seatedFrame(-25, 30, 25, 30));  // one knee down, swung right
    rig.hold(seatedFrame(30, 30, 30, 30));   // and leaning far forward
    rig.hold(kneesOpen(40));
    // This last frame is the one that the ticks see. It has pitch 60, yaw 60 and relYaw 40 at
    // once, so every row has something to post in its mode.
    rig.hold(seatedFrame(30, 10, 30, 50));
    rig.engine.speedFactor = c.speedFactor;
    rig.engine.tick(0.01);
    // Only scroll and move calls are ruled out here; other kinds may appear.
    for (const SinkCall& call : rig.sink->calls()) {
      EXPECT_FALSE(std::holds_alternative<ScrollCall>(call)) << c.what << ": " << describe(call);
      EXPECT_FALSE(std::holds_alternative<MoveCall>(call)) << c.what << ": " << describe(call);
    }
    // The second tick shows that the bad carry is gone: infinity or not a number, once kept, would
    // spoil every later sum.
    rig.engine.speedFactor = 1;
    rig.sink->clear();
    rig.engine.tick(0.01);
    EXPECT_FALSE(rig.sink->outputCalls().empty()) << c.what << ": output resumes normally";
  }
}

// 9.2e18 is just below the 64-bit limit of about 9.223e18. It is also a multiple of 1024, the
// spacing of doubles at that size, so the result can be compared exactly.
TEST(EngineOutputTest, LargestCarryThatFitsIsPosted) {
  EngineRig rig(noMute(Settings{.scrollSpeed = 9.2e18, .reverseScroll = true}));
  rig.hold(leanFrame(60));
  rig.engine.tick(1);
  EXPECT_EQ(rig.sink->callsOf<ScrollCall>(),
            (std::vector<ScrollCall>{{9200000000000000000, 0, Modifiers::none()}}));
}

// A key goes down at its edge and comes up at 0.7 of it: 30 gives 21, 22 gives 15.4 and 10 gives
// 7. Between the two it keeps its state, so 21.5 still holds W. Each frame gets its own tick.
TEST(EngineOutputTest, WasdKeysUseEdgesAndReleaseFraction) {
  struct Case {
    const char* what;
    std::vector<OskavelFrame> frames;
    std::vector<KeyCall> keys;
  } cases[] = {
      {"W at 30, released at 21",
       {leanFrame(29.9), leanFrame(30), leanFrame(21.5), leanFrame(21)},
       {{GameKey::w, true}, {GameKey::w, false}}},
      {"S at 22, released at 15.4",
       {leanFrame(-21.9), leanFrame(-22), leanFrame(-15.5), leanFrame(-15)},
       {{GameKey::s, true}, {GameKey::s, false}}},
      {"D at 10, released at 7",
       {leanFrame(0, 0, 9.9), leanFrame(0, 0, 10), leanFrame(0, 0, 7.1), leanFrame(0, 0, 6.9)},
       {{GameKey::d, true}, {GameKey::d, false}}},
      {"A at 10",
       {leanFrame(0, 0, -10), leanFrame(0, 0, 0)},
       {{GameKey::a, true}, {GameKey::a, false}}},
      {"W and D together, in candidate order",
       {leanFrame(32, 0, 12), leanFrame(0, 0, 0)},
       {{GameKey::w, true}, {GameKey::d, true}, {GameKey::w, false}, {GameKey::d, false}}},
  };
  for (const Case& c : cases) {
    EngineRig rig(noMute(), Mode::wasd);
    for (const OskavelFrame& frame : c.frames) {
      rig.hold(frame);
      rig.engine.tick(0.01);
    }
    EXPECT_EQ(rig.sink->callsOf<KeyCall>(), c.keys) << c.what;
  }
}

// Without a floor, a tiny scroll edge would hold keys down at rest. Forward and back never go
// below 6 and the sides never below 3; the defaults are taken over as they are.
TEST(EngineOutputTest, WasdThresholdsNeverFallBelowTheMinimums) {
  Engine engine(Settings{.scrollEdgeY = {2, 1}, .scrollEdgeX = {0, 1}});
  EXPECT_EQ(engine.wasdEdges(), (WasdEdges{6, 6, 3, 3}));
  EXPECT_EQ(Engine().wasdEdges(), (WasdEdges{30, 22, 10, 10}));
}

// 25 taps once. At 13 the dodge is not yet armed again, so 26 stays silent; 12 arms it, and -25
// taps for the other direction. The shell pitches cancel out, so W and S stay up.
TEST(EngineOutputTest, DodgeTapsSpaceOncePerCrossing) {
  EngineRig rig(noMute(), Mode::wasd);
  const double relPitches[] = {24.9, 25, 13, 26, 12, -25, -30};
  for (double relPitch : relPitches) {
    rig.hold(seatedFrame(-relPitch / 2, 0, relPitch / 2, 0));
    rig.engine.tick(0.01);
  }
  EXPECT_EQ(rig.sink->outputCalls(),
            (std::vector<SinkCall>{KeyCall{GameKey::space, true}, KeyCall{GameKey::space, false},
                                   KeyCall{GameKey::space, true}, KeyCall{GameKey::space, false}}));
}

TEST(EngineOutputTest, ReleaseAllLiftsButtonsThenKeysByText) {
  EngineRig rig(noMute(), Mode::wasd);
  // Pitch 34 and seat -12 are past the key edges of 30 and 10 but short of the hard stops at 36
  // and 13, so the neutral pose does not shift.
  rig.hold(seatedFrame(17, -12, 17, 12, -12));  // W, A and the left button
  rig.engine.tick(0.01);
  ASSERT_EQ(rig.engine.wasdHeld(), (std::set<GameKey>{GameKey::w, GameKey::a}));
  rig.sink->clear();
  rig.engine.releaseAll();
  EXPECT_EQ(rig.sink->outputCalls(),
            (std::vector<SinkCall>{ButtonCall{Button::left, false}, KeyCall{GameKey::a, false},
                                   KeyCall{GameKey::w, false}}));
  rig.engine.releaseAll();
  EXPECT_EQ(rig.sink->size(), 3u) << "nothing is held any more";
}

// With no sink the key-up cannot be posted, yet the engine still forgets the key. That is why the
// record shows two presses of W with no release between them.
TEST(EngineOutputTest, ReleaseAllWithoutSinkClearsAllTheSame) {
  EngineRig rig(noMute(), Mode::wasd);
  rig.hold(leanFrame(34));
  rig.engine.tick(0.01);
  rig.engine.sink.reset();
  rig.engine.releaseAll();
  EXPECT_TRUE(rig.engine.wasdHeld().empty());
  rig.engine.sink = rig.sink;
  rig.engine.tick(0.01);  // still asked for: pressed again by its normal rule
  EXPECT_EQ(rig.sink->callsOf<KeyCall>(),
            (std::vector<KeyCall>{{GameKey::w, true}, {GameKey::w, true}}));
}

// The lean is still held after the release, so the next tick must open a new gesture with began
// rather than continue the ended one.
TEST(EngineOutputTest, ReleaseAllEndsARotation) {
  EngineRig rig(noMute());
  rig.hold(leanFrame(0, 50));
  rig.engine.tick(0.01);
  rig.engine.releaseAll();
  EXPECT_EQ(rig.sink->callsOf<RotateCall>().back(), (RotateCall{0, GesturePhase::ended}));
  rig.engine.tick(0.01);
  EXPECT_EQ(rig.sink->callsOf<RotateCall>().back().phase, GesturePhase::began);
}

// Game keys use the same edges and release fraction as the posted keys but live in a set of their
// own, so neither the sink nor wasdHeld changes.
TEST(EngineOutputTest, GameKeysFollowTheLeanWithoutPosting) {
  EngineRig rig(noMute(), Mode::wasd);
  rig.hold(leanFrame(34, 0, -12));
  rig.engine.updateGameKeys();
  EXPECT_EQ(rig.engine.gameKeys(), (std::set<GameKey>{GameKey::w, GameKey::a}));
  rig.hold(leanFrame(25, 0, -12));  // above 21: W stays
  rig.engine.updateGameKeys();
  EXPECT_EQ(rig.engine.gameKeys(), (std::set<GameKey>{GameKey::w, GameKey::a}));
  EXPECT_EQ(rig.sink->size(), 0u);
  EXPECT_TRUE(rig.engine.wasdHeld().empty());
  rig.engine.clearGameKeys();
  EXPECT_TRUE(rig.engine.gameKeys().empty());

  // After the clear, 25 is below the press edge of 30, so only A comes back, from the seat at -12.
  // The set then survives the mode change until the next update empties it.
  rig.engine.updateGameKeys();
  rig.engine.setMode(Mode::scroll);
  EXPECT_FALSE(rig.engine.gameKeys().empty()) << "mode changes leave game keys alone";
  rig.engine.updateGameKeys();
  EXPECT_TRUE(rig.engine.gameKeys().empty());
}

TEST(EngineOutputTest, GameKeysAreEmptyWhileMuted) {
  EngineRig rig(Settings{}, Mode::wasd);
  rig.engine.setGameMode(true);
  // Upright shells for 30 frames mute.
  rig.hold(seatedFrame(70, 0, 70, 0), 30);
  ASSERT_TRUE(rig.engine.isMuted());
  rig.engine.updateGameKeys();
  EXPECT_TRUE(rig.engine.gameKeys().empty());
}

// The pad value depends on the lean alone and stays at 1 in mouse mode, while the activity drops
// to zero there and in an engine that has no pose yet.
TEST(EngineOutputTest, ScrollActivityOnlyInUnmutedScrollMode) {
  EngineRig rig(noMute());
  rig.hold(leanFrame(45));
  EXPECT_NEAR(rig.engine.scrollActivity().y, 1, 1e-12);
  rig.engine.setMode(Mode::mouse);
  EXPECT_EQ(rig.engine.scrollActivity(), (Point{0, 0}));
  EXPECT_NEAR(rig.engine.scrollPadValue().y, 1, 1e-12);
  EXPECT_EQ(Engine().scrollActivity(), (Point{0, 0}));
}

}  // namespace
}  // namespace oskavel::test
