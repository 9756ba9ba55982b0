/*
 * Feeds an engine hand-made frames of seven angles and reads back the state each one leaves. Ten
 * finite frames average into a neutral pose (the origin), later frames are measured as shell
 * angles against it, sums and differences of those give the raw axes, and each configured axis is
 * shaped into a value. The tests then follow what changes this path: jumps that mute, stillness
 * that unmutes or reseats, the learned seat share, and hard stops that move the origin. State
 * builds up from frame to frame, so the order and number of frames matter. Most tests start from
 * EngineRig, whose neutral pose is already taken at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTestSupport.h"
#include "engine/core/Shaping.h"

namespace oskavel::test {
namespace {

// Passes the seven angles through as given: pitch, yaw and roll of the left shell, the same for
// the right, then the seat. Unlike seatedFrame it adds no seat turn to the yaws, so a test sees
// exactly the numbers it wrote.
OskavelFrame rawFrame(Pose v) {
  return {v, "plain"};
}

TEST(EnginePoseTest, NeutralPoseIsTheMeanOfTheFirstTenFrames) {
  Engine engine;
  for (int i = 0; i < 9; ++i) {
    // Channel 0 runs 0 to 8 here and the tenth frame adds 9, so its mean is 45 / 10 = 4.5. Channel
    // 3 carries twice that, hence 9.
    engine.handle(rawFrame({double(i), 0, 0, 2.0 * i, 0, 0, 0}));
    EXPECT_TRUE(engine.values().empty());
    EXPECT_TRUE(engine.isRecentering());
  }
  engine.handle(rawFrame({9, 0, 0, 18, 0, 0, 0}));
  EXPECT_FALSE(engine.isRecentering());
  EXPECT_TRUE(engine.values().empty()) << "the frame completing the pose produces no axes";
  ASSERT_TRUE(engine.origin());
  EXPECT_NEAR((*engine.origin())[0], 4.5, 1e-12);
  EXPECT_NEAR((*engine.origin())[3], 9.0, 1e-12);
  EXPECT_EQ(engine.base(), engine.origin());

  // A frame equal to the mean leaves each shell at zero, so the pitch axis is (4.5 - 4.5) + (9 -
  // 9) = 0.
  engine.handle(rawFrame({4.5, 0, 0, 9, 0, 0, 0}));
  EXPECT_EQ(engine.rawAxes().size(), 5u);
  EXPECT_EQ(engine.values().size(), 5u);
  EXPECT_EQ(engine.shells().size(), 7u);
  EXPECT_NEAR(engine.rawAxes().at(Axis::pitch), 0, 1e-12);
}

// Angles straddling +180/-180 while the pose is taken must not average to 0 (the
// opposite side), which would saturate the axes.
TEST(EnginePoseTest, NeutralPoseAcrossTheWrapStaysOnItsSide) {
  struct Case {
    int channel;
    double a, b;  // alternating values while the pose is taken
  } cases[] = {{0, 179, -179}, {3, -178, 178}, {6, 179.5, -179.5}, {2, 170, -170}};
  for (const Case& c : cases) {
    // With seat compensation off, the turns on channel 6 stay out of the two yaw channels and each
    // case moves just the channel it names.
    Settings settings{.shellYawFollowsSeat = false};
    Engine engine(settings);
    for (int i = 0; i < 10; ++i) {
      Pose v{};
      v[c.channel] = i % 2 == 0 ? c.a : c.b;
      engine.handle(rawFrame(v));
    }
    ASSERT_TRUE(engine.origin());
    // 180 and -180 are the same direction, so the sign of the mean is left open.
    EXPECT_NEAR(std::fabs((*engine.origin())[c.channel]), 180, 1e-9) << c.channel;
    Pose v{};
    v[c.channel] = c.a;
    engine.handle(rawFrame(v));
    // The shell must sit half the short way between the two angles. For 179 and -179 the plain
    // difference 358 wraps to 2 degrees, so the shell is 1 degree off; for 170 and -170 it is 20,
    // so 10.
    EXPECT_NEAR(std::fabs(engine.shells()[c.channel]), std::fabs(recenter180(c.a - c.b)) / 2, 1e-9)
        << c.channel;
    for (const auto& [axis, value] : engine.values()) {
      EXPECT_EQ(value, 0) << rawValue(axis) << " on channel " << c.channel;
    }
  }
}

TEST(EnginePoseTest, FramesWithNonFiniteAnglesAreIgnored) {
  const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double b : bad) {
    for (int channel = 0; channel < 7; ++channel) {
      Engine engine;
      Pose broken{};
      broken[channel] = b;
      engine.handle(rawFrame(broken));  // not counted toward the neutral pose
      // Nine good frames leave the pose one short. Had the broken frame been counted, the pose
      // would be complete here, with a non-finite mean.
      for (int i = 0; i < 9; ++i) {
        engine.handle(leanFrame(0));
      }
      EXPECT_TRUE(engine.isRecentering()) << channel;
      engine.handle(leanFrame(0));
      // A lean of 8 is 4 degrees on each shell, the largest change that is not a jump, so the
      // engine stays unmuted.
      engine.handle(leanFrame(8));
      AxisValues before = engine.values();
      engine.handle(rawFrame(broken));
      EXPECT_EQ(engine.values(), before) << channel;
      EXPECT_DOUBLE_EQ(engine.seatFollow(), 1);
      // Repeating the last good lean shows that the broken frame did not become the reference for
      // jumps or seat turns: the pitch is still 8 and nothing is muted.
      engine.handle(leanFrame(8));
      EXPECT_NEAR(engine.rawAxes().at(Axis::pitch), 8, 1e-12) << channel;
      EXPECT_FALSE(engine.isMuted());
    }
  }
}

TEST(EnginePoseTest, JumpIsAChangeOfMoreThanFourDegreesOnAShellChannel) {
  struct Case {
    const char* what;
    OskavelFrame next;
    bool mutes;
  } cases[] = {
      {"left pitch by 4.0", seatedFrame(4.0, 0, 0, 0), false},
      {"left pitch by 4.01", seatedFrame(4.01, 0, 0, 0), true},
      {"right yaw by -4.01", seatedFrame(0, 0, 0, -4.01), true},
      {"roll by 30", seatedFrame(0, 0, 0, 0, 0, 30, 0), false},
      {"seat turn of 10 carrying the shells", seatedFrame(0, 0, 0, 0, 10), false},
  };
  for (const Case& c : cases) {
    // A new rig rests at zero, so the angles of a case are also its change. In the seat case both
    // yaws move by 10 with the seat, and the seat share of 1 takes those 10 off again.
    EngineRig rig;
    rig.hold(c.next);
    EXPECT_EQ(rig.engine.isMuted(), c.mutes) << c.what;
  }
}

TEST(EnginePoseTest, JumpMutesOnceAndReleasesOnce) {
  EngineRig rig(Settings{}, Mode::mouse);
  // Each step turns a shell by 3 degrees, below the jump limit, so relYaw can reach 12 - (-12) =
  // 24 without muting.
  for (double spread : {3, 6, 9, 12}) {  // knees opening slowly: relYaw 24 -> left button
    rig.hold(seatedFrame(0, -spread, 0, spread));
  }
  rig.engine.tick(0.01);
  ASSERT_EQ(rig.sink->callsOf<ButtonCall>(), (std::vector<ButtonCall>{{Button::left, true}}));
  rig.sink->clear();

  // The pitches change by 10 at once. The button is let go while the frame is handled, before
  // another tick, so it does not stay pressed through the mute.
  rig.hold(seatedFrame(10, -12, 10, 12));  // jump
  EXPECT_TRUE(rig.engine.isMuted());
  EXPECT_EQ(rig.sink->outputCalls(), (std::vector<SinkCall>{ButtonCall{Button::left, false}}));
  rig.hold(seatedFrame(0, -12, 0, 12));  // another jump while muted
  rig.hold(seatedFrame(10, -12, 10, 12));
  EXPECT_EQ(rig.sink->size(), 1u);
  rig.engine.tick(0.01);
  EXPECT_EQ(rig.sink->size(), 1u) << "no output while muted";
}

TEST(EnginePoseTest, FiftyFramesNearNeutralUnmute) {
  struct Case {
    const char* what;
    OskavelFrame near;
    bool unmutes;
  } cases[] = {
      {"pitch 10 (5 dead + 5 margin)", leanFrame(10), true},
      {"pitch 10.2", leanFrame(10.2), false},
      {"yaw -10", leanFrame(0, -10), true},
      {"relPitch 10", seatedFrame(-5, 0, 5, 0), true},
      {"relYaw 9", seatedFrame(0, -4.5, 0, 4.5), true},
      {"relYaw 9.2", seatedFrame(0, -4.6, 0, 4.6), false},
  };
  // A case must end its 50 frames within the margin on each axis. Shell angles add up: a lean of
  // 10.2 is 5.1 on each shell and just misses the limit of 10.
  for (const Case& c : cases) {
    EngineRig rig;
    rig.hold(leanFrame(30));  // jump: mutes
    ASSERT_TRUE(rig.engine.isMuted());
    // From here each near pose is more than 4 degrees away on some shell channel. For a lean of 10
    // the pitches fall from 10 to 5, which makes that first near frame a jump.
    rig.hold(leanFrame(20));
    rig.hold(c.near);  // a jump too: the count starts after it
    rig.hold(c.near, 49);
    EXPECT_TRUE(rig.engine.isMuted()) << c.what << " after 49";
    rig.hold(c.near);
    EXPECT_EQ(!rig.engine.isMuted(), c.unmutes) << c.what;
  }
}

TEST(EnginePoseTest, JumpWhileMutedRestartsTheUnmuteCount) {
  EngineRig rig;
  rig.hold(leanFrame(30));
  rig.hold(leanFrame(2), 40);
  // Each shell goes from 1 to -3.95, a change of 4.95. The 39 quiet frames before it are dropped;
  // if they still counted, 11 more would be enough and the check after 49 would fail.
  rig.hold(leanFrame(-7.9));  // a jump, still near neutral
  rig.hold(leanFrame(-7.9), 49);
  EXPECT_TRUE(rig.engine.isMuted());
  rig.hold(leanFrame(-7.9));
  EXPECT_FALSE(rig.engine.isMuted());
}

TEST(EnginePoseTest, StillPoseWhileMutedReseats) {
  // The limits are 25 degrees of pitch and 35 of roll on a shell, both still accepted. The roll
  // cases also pitch the shells by 12, because a roll alone is no jump and would not mute.
  struct Case {
    const char* what;
    OskavelFrame pose;
    bool reseats;
  } cases[] = {
      {"leaning 24 forward", leanFrame(24), true},
      {"left shell pitched 25", seatedFrame(25, 0, 0, 0), true},
      {"left shell pitched 26", seatedFrame(26, 0, 0, 0), false},
      {"roll 35", seatedFrame(12, 0, 12, 0, 0, 35, 0), true},
      {"roll 36", seatedFrame(12, 0, 12, 0, 0, 36, 0), false},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    // These poses read a pitch of 24 or more, far outside the margin for the 50-frame release, so
    // a reseat is the one way out of the mute here.
    rig.hold(c.pose, 150);  // the jump frame plus 149 still ones
    EXPECT_TRUE(rig.engine.isMuted()) << c.what;
    EXPECT_EQ(rig.engine.recenterCount(), 0) << c.what;
    rig.hold(c.pose);
    EXPECT_EQ(!rig.engine.isMuted(), c.reseats) << c.what;
    EXPECT_EQ(rig.engine.recenterCount(), c.reseats ? 1 : 0) << c.what;
    if (c.reseats) {
      // The held pose itself becomes the new origin, so the user now reads as neutral while still
      // leaning.
      for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR((*rig.engine.origin())[i], c.pose.v[i], 1e-9) << c.what << " angle " << i;
      }
      EXPECT_EQ(rig.engine.origin(), rig.engine.base());
      EXPECT_EQ(rig.engine.lastRecenterShift(), (Point{0, 0}));
    }
  }
}

TEST(EnginePoseTest, ReseatNeedsTheWholeWindowStill) {
  EngineRig rig;
  rig.hold(leanFrame(24));
  // Each shell swings by 1.6 degrees, too little for a jump. So it is the spread inside the window
  // that prevents the reseat, even after twice the 150 frames, and not a count restarted by jumps.
  for (int i = 0; i < 300; ++i) {
    rig.hold(leanFrame(24 + (i % 2 == 0 ? 0 : 3.2)));  // 1.6 degrees of spread per shell
  }
  EXPECT_TRUE(rig.engine.isMuted());
  EXPECT_EQ(rig.engine.recenterCount(), 0);
}

// The seat's share in the shells' yaw is a slope fitted over seat changes between
// 0.05 and 30 degrees (both excluded), used once the sum of squares passes 4.
TEST(EnginePoseTest, SeatFollowLearnsOnlyFromModerateTurns) {
  Engine engine;
  // Both shells get the same yaw, so each call is one sample: the change of the seat against the
  // change of the shells since the call before.
  auto turn = [&](double seat, double shellYaw) {
    engine.handle(rawFrame({0, shellYaw, 0, 0, shellYaw, 0, seat}));
  };
  turn(0, 0);
  turn(2, 1);  // counted: sum of squares 4, not above it yet
  EXPECT_DOUBLE_EQ(engine.seatFollow(), 1);
  // The first turn back brings the sum of squares to 4 + 4 = 8 and the sum of products to 2 + 2 =
  // 4, so the share becomes 4 / 8 = 0.5. Later turns keep that ratio.
  for (int i = 0; i < 9; ++i) {  // the shells follow half the turn
    turn(i % 2 == 0 ? 0 : 2, i % 2 == 0 ? 0 : 1);
  }
  ASSERT_NEAR(engine.seatFollow(), 0.5, 1e-12);
  double learned = engine.seatFollow();
  for (int i = 0; i < 20; ++i) {  // turns of exactly 0.05, shells following in full
    double seat = i % 2 == 0 ? 0.05 : 0;
    turn(seat, seat);
  }
  EXPECT_DOUBLE_EQ(engine.seatFollow(), learned);
  // If turns of 30 were counted, a single one would add 900 to both sums, against at most 40
  // squares gathered so far, and pull the share close to 1.
  for (int i = 0; i < 20; ++i) {  // turns of exactly 30
    double seat = i % 2 == 0 ? 30 : 0;
    turn(seat, seat);
  }
  EXPECT_DOUBLE_EQ(engine.seatFollow(), learned);
  // Each turn adds 9 to the squares and -9 to the products, so the fitted slope drops below zero
  // and the lower limit applies.
  for (int i = 0; i < 40; ++i) {  // shells turning against the seat
    double seat = i % 2 == 0 ? 3 : 0;
    turn(seat, -seat);
  }
  EXPECT_DOUBLE_EQ(engine.seatFollow(), 0) << "kept within [0, 1]";
}

TEST(EnginePoseTest, SeatReferenceSurvivesRecenter) {
  Engine engine;
  for (int i = 0; i < 10; ++i) {
    engine.handle(rawFrame({0, 0, 0, 0, 0, 0, 10}));
  }
  // If this also forgot the first seat angle, the next frames would set the reference to 20 and
  // the yaw origin would come out as 20 instead of 10.
  engine.recenter();
  for (int i = 0; i < 10; ++i) {
    engine.handle(rawFrame({0, 20, 0, 20, 0, 0, 20}));
  }
  // The shells' 20 degrees less the seat's 10 since its first angle ever seen.
  EXPECT_NEAR((*engine.origin())[1], 10, 1e-9);
  EXPECT_NEAR((*engine.origin())[6], 20, 1e-9);
}

TEST(EnginePoseTest, RecenterForgetsThePoseButKeepsCounters) {
  EngineRig rig(Settings{}, Mode::wasd);
  // In wasd mode this lean does not mute although each shell moves by 20 degrees: it runs into the
  // hard stop, and the next tick presses w.
  rig.hold(leanFrame(40));
  ASSERT_EQ(rig.engine.stopShifts(), 1);
  rig.engine.tick(0.01);
  rig.sink->clear();
  rig.engine.recenter();
  // Recentering lets go of the held key itself, without waiting for a tick. The sink was cleared
  // just before, so the press does not show here.
  EXPECT_EQ(rig.sink->outputCalls(), (std::vector<SinkCall>{KeyCall{GameKey::w, false}}));
  EXPECT_TRUE(rig.engine.isRecentering());
  EXPECT_TRUE(rig.engine.values().empty());
  EXPECT_TRUE(rig.engine.rawAxes().empty());
  EXPECT_TRUE(rig.engine.shells().empty());
  EXPECT_FALSE(rig.engine.base());
  EXPECT_EQ(rig.engine.stopShifts(), 1);
  EXPECT_EQ(rig.engine.mode(), Mode::wasd);
}

TEST(EnginePoseTest, HardStopDragsTheNeutralPoseAlong) {
  // The stop lies at threshold plus gap, and what goes beyond it moves the origin. A lean of 40 is
  // 4 past 30 + 6; pitch is the sum of two shells, so each origin pitch moves by 2. Without the
  // gap it is 10 past, so 5 each. The seat is one angle and takes its whole excess: 16 - 13 = 3.
  struct Case {
    const char* what;
    Settings settings;
    OskavelFrame lean;
    Axis axis;
    double held;
    int origin;  // an angle the stop moves
    double moved;
  } cases[] = {
      {"forward with gap 6", Settings{}, leanFrame(40), Axis::pitch, 36, 0, 2},
      {"forward without gap", Settings{.stopForward = 0}, leanFrame(40), Axis::pitch, 30, 3, 5},
      {"back with gap 6", Settings{}, leanFrame(-32), Axis::pitch, -28, 0, -2},
      {"seat right with gap 3", Settings{}, leanFrame(0, 0, 16), Axis::center, 13, 6, 3},
      {"seat left with gap 3", Settings{}, leanFrame(0, 0, -16), Axis::center, -13, 6, -3},
  };
  for (const Case& c : cases) {
    EngineRig rig(c.settings, Mode::wasd);
    rig.hold(c.lean);
    EXPECT_NEAR(rig.engine.rawAxes().at(c.axis), c.held, 1e-9) << c.what;
    EXPECT_NEAR((*rig.engine.origin())[c.origin], c.moved, 1e-9) << c.what;
    EXPECT_EQ(rig.engine.origin(), rig.engine.base()) << c.what;
    EXPECT_EQ(rig.engine.stopShifts(), 1) << c.what;
    // Measured from the moved origin the same frame lies exactly on the stop, so nothing is left
    // over to shift.
    rig.hold(c.lean);
    EXPECT_EQ(rig.engine.stopShifts(), 1) << c.what << ": held at the stop, no further shift";
  }
}

TEST(EnginePoseTest, HardStopsOnlyWithTheirAxesInWasdMode) {
  struct Case {
    const char* what;
    Settings settings;
    Mode mode;
  } cases[] = {
      {"scroll mode", Settings{}, Mode::scroll},
      {"hard stop off", Settings{.hardStop = false}, Mode::wasd},
      {"forward on relPitch", Settings{.wasdForward = Axis::relPitch}, Mode::wasd},
  };
  for (const Case& c : cases) {
    // A lean of 40 is past the forward stop at 36, so it is the setting or mode of each case that
    // keeps the count at zero.
    EngineRig rig(c.settings, c.mode);
    rig.hold(leanFrame(40));
    EXPECT_EQ(rig.engine.stopShifts(), 0) << c.what;
  }
}

TEST(EnginePoseTest, SkiSteeringStopMovesTheShellPitches) {
  EngineRig rig(Settings{.sideSki = true}, Mode::wasd);
  rig.hold(seatedFrame(8, 0, -8, 0));  // relPitch -16: ski side +16
  // The ski side of 16 is 3 past the stop at 13. relPitch is right minus left, so the two pitch
  // origins share the 3 in opposite directions, 1.5 each, leaving shells of 6.5 and -6.5.
  EXPECT_NEAR(rig.engine.moveAxes().at(Axis::center), 13, 1e-9);
  EXPECT_NEAR((*rig.engine.origin())[0], 1.5, 1e-9);
  EXPECT_NEAR((*rig.engine.origin())[3], -1.5, 1e-9);
}

TEST(EnginePoseTest, MutingTakesBackTheHardStops) {
  EngineRig rig(Settings{}, Mode::wasd);
  rig.hold(leanFrame(40));
  ASSERT_NEAR((*rig.engine.origin())[0], 2, 1e-9);
  // The mode has to change first, since in wasd mode a jump of this size would not mute.
  rig.engine.setMode(Mode::scroll);
  rig.hold(leanFrame(0));  // a jump back: mutes
  ASSERT_TRUE(rig.engine.isMuted());
  for (int i = 0; i < 7; ++i) {
    // With the shift of 2 per shell left in place, sitting upright would read as a pitch of -4.
    EXPECT_NEAR((*rig.engine.origin())[i], 0, 1e-12) << i;
    EXPECT_NEAR((*rig.engine.base())[i], 0, 1e-12) << i;
  }
}

TEST(EnginePoseTest, MoveAxesDiscountOneKneeAndSteerBySki) {
  // The size of relPitch is taken off the size of pitch, stopping at zero and keeping the sign: 10
  // less 14 gives 0, and -20 less 5 gives -15. With sideSki the center axis is relPitch negated,
  // or unchanged when reversed.
  struct Case {
    Settings settings;
    OskavelFrame frame;
    double pitch, center;
  } cases[] = {
      {Settings{}, seatedFrame(-2, 0, 12, 0), 0, 0},                 // pitch 10, relPitch 14
      {Settings{}, seatedFrame(-12.5, 0, -7.5, 0), -15, 0},          // pitch -20, relPitch 5
      {Settings{.sideSki = true}, seatedFrame(-4, 0, 4, 0), 0, -8},  // relPitch 8
      {Settings{.sideSki = true, .skiReversed = true}, seatedFrame(-4, 0, 4, 0), 0, 8},
      {Settings{}, seatedFrame(10, 0, 10, 0, 7), 20, 7},
  };
  for (const Case& c : cases) {
    Engine engine(c.settings);
    engine.settings.autoRecenter = false;
    for (int i = 0; i < 10; ++i) {
      engine.handle(leanFrame(0));
    }
    engine.handle(c.frame);
    AxisValues move = engine.moveAxes();
    EXPECT_NEAR(move.at(Axis::pitch), c.pitch, 1e-9);
    EXPECT_NEAR(move.at(Axis::center), c.center, 1e-9);
  }
  EXPECT_TRUE(Engine().moveAxes().empty());
}

TEST(EnginePoseTest, PastStopMeasuresBeyondThresholdPlusGap) {
  // The result is signed and zero up to and including the stop: 37 - (30 + 6) = 1, while 36 gives
  // 0. A negative gap counts as none, so -23 against 22 is 1 past and not 2.
  struct Case {
    double v, pos, gapPos, neg, gapNeg, out;
  } cases[] = {
      {37, 30, 6, 22, 6, 1}, {-29, 30, 6, 22, 6, -1},  {25, 30, 6, 22, 6, 0},
      {31, 30, 0, 22, 6, 1}, {-23, 30, 6, 22, -1, -1}, {36, 30, 6, 22, 6, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Engine::pastStop(c.v, c.pos, c.gapPos, c.neg, c.gapNeg), c.out) << c.v;
  }
}

TEST(EnginePoseTest, ValuesHoldExactlyTheConfiguredAxes) {
  EngineRig rig;
  rig.hold(leanFrame(2));
  EXPECT_EQ(rig.engine.values().size(), 5u);
  rig.engine.settings.axes.erase(Axis::yaw);
  rig.engine.settings.axes[Axis::pitch].invert = true;
  // This jump mutes the engine in scroll mode, yet the frame's values are still worked out.
  rig.hold(leanFrame(30));
  EXPECT_FALSE(rig.engine.values().contains(Axis::yaw));
  EXPECT_EQ(rig.engine.rawAxes().size(), 5u) << "raw axes are all five regardless";
  // The dead zone takes 5 off the 30, leaving 25 of the 45 degrees of span; the exponent 2 squares
  // that to about 0.31, and the inversion makes it negative.
  EXPECT_NEAR(rig.engine.values().at(Axis::pitch), -std::pow(25.0 / 45, 2), 1e-12);
  EXPECT_NEAR(rig.engine.rawAxes().at(Axis::pitch), 30, 1e-12) << "before inversion";
}

// Each axis's value is its own raw value shaped by its own settings, on the first
// frame and every later one, and again once the set of shaped axes changes.
TEST(EnginePoseTest, EachAxisIsShapedFromItsOwnRawValue) {
  // The poses lie far apart, so muting and automatic recentering are off to keep the origin at
  // zero. With seat compensation off too, the shells equal the angles given.
  Settings settings{.shellYawFollowsSeat = false, .autoRecenter = false, .muteOnJump = false};
  EngineRig rig(settings);
  // Different sizes of lean on every channel, so no two axes share a raw value.
  const std::array<Pose, 3> poses{
      {{8, -12, 0, 20, 6, 0, -15}, {-9, 14, 0, -3, -25, 0, 18}, {30, 2, 0, 11, -7, 0, 4}}};
  auto expectShaped = [&](const char* when) {
    SCOPED_TRACE(when);
    const Engine& engine = rig.engine;
    ASSERT_EQ(engine.values().size(), engine.settings.axes.size());
    const auto& shells = engine.shells();
    // Rebuilt from the shells, apart from the engine's own axes. The first pose gives pitch 28,
    // yaw -6, relPitch 12, relYaw 18 and center -15, so a mix-up between two axes would show.
    const std::map<Axis, double> raw{{Axis::pitch, shells[0] + shells[3]},
                                     {Axis::yaw, shells[1] + shells[4]},
                                     {Axis::relPitch, shells[3] - shells[0]},
                                     {Axis::relYaw, shells[4] - shells[1]},
                                     {Axis::center, shells[6]}};
    EXPECT_EQ(engine.rawAxes(), raw);
    for (const auto& [axis, cfg] : engine.settings.axes) {
      // Inversion comes before the dead zone and leaves the raw axes as they are.
      const double x = cfg.invert ? -raw.at(axis) : raw.at(axis);
      EXPECT_DOUBLE_EQ(engine.values().at(axis),
                       curve(deadZone(x, cfg.dead, cfg.span), cfg.exponent))
          << rawValue(axis);
    }
  };
  for (const Pose& pose : poses) {
    rig.hold(rawFrame(pose));
    expectShaped("all five axes");
  }
  rig.engine.settings.axes[Axis::relYaw].exponent = 1;
  rig.engine.settings.axes[Axis::center].invert = true;
  // Dropping an axis changes the set between two frames. A pairing of axes with raw values kept
  // from earlier frames would now shape an axis from a wrong one.
  rig.engine.settings.axes.erase(Axis::relPitch);
  for (const Pose& pose : poses) {
    rig.hold(rawFrame(pose));
    expectShaped("relPitch dropped");
  }
  rig.engine.settings.axes[Axis::relPitch] = rig.engine.settings.axes.at(Axis::pitch);
  for (const Pose& pose : poses) {
    rig.hold(rawFrame(pose));
    expectShaped("relPitch back");
  }
}

TEST(EnginePoseTest, ModeAndGameModeChangesReleaseAndResetStand) {
  EngineRig rig(Settings{}, Mode::wasd);
  // A pitch of 34 presses w but stays short of the stop at 36, so the neutral pose does not move.
  rig.hold(leanFrame(34));
  rig.engine.tick(0.01);
  rig.sink->clear();
  rig.engine.setMode(Mode::wasd);  // same mode: nothing
  EXPECT_EQ(rig.sink->size(), 0u);
  // The key held for the old mode is let go during the switch, with no tick in between.
  rig.engine.setMode(Mode::mouse);
  EXPECT_EQ(rig.sink->outputCalls(), (std::vector<SinkCall>{KeyCall{GameKey::w, false}}));

  // Muted by a jump in mouse mode; turning game mode on resets stand detection.
  rig.hold(leanFrame(0));
  ASSERT_TRUE(rig.engine.isMuted());
  rig.engine.setGameMode(true);
  EXPECT_FALSE(rig.engine.isMuted());
}

}  // namespace
}  // namespace oskavel::test
