#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace oskavel::test {
namespace {

// Jump muting would re-seat a user who holds a new pose, which starts the period
// afresh; these tests look at the evaluation alone.
Settings evaluationOnly() {
  return Settings{.muteOnJump = false};
}

OskavelFrame leftPitched(double pitch) {
  return seatedFrame(pitch, 0, 0, 0);
}

TEST(EngineAutoRecenterTest, FirstEvaluationComesOnThe1000thFrame) {
  EngineRig rig;
  rig.hold(leanFrame(0), 999);
  EXPECT_EQ(rig.engine.checkCount(), 0);
  EXPECT_EQ(rig.engine.lastCheck(), std::nullopt);
  rig.hold(leanFrame(0));
  EXPECT_EQ(rig.engine.checkCount(), 1);
  EXPECT_EQ(rig.engine.lastCheck(), Engine::Check::moved(0));
  EXPECT_EQ(rig.engine.recenterCount(), 0);
}

TEST(EngineAutoRecenterTest, StillPoseDrawsTheNeutralPoseHalfWayEachPeriod) {
  EngineRig rig(evaluationOnly());
  struct Period {
    double origin, moved;
    int64_t recenters;
  } periods[] = {{2, 2, 1}, {3, 1, 2}, {3.5, 0.5, 3}, {3.75, 0.25, 3}};
  for (const Period& p : periods) {
    rig.hold(leftPitched(4), 1000);
    EXPECT_NEAR((*rig.engine.origin())[0], p.origin, 1e-9);
    ASSERT_TRUE(rig.engine.lastCheck());
    EXPECT_EQ(rig.engine.lastCheck()->kind, Engine::Check::Kind::moved);
    EXPECT_NEAR(rig.engine.lastCheck()->degrees, p.moved, 1e-9);
    EXPECT_EQ(rig.engine.recenterCount(), p.recenters);
  }
  EXPECT_NEAR(rig.engine.lastRecenterShift().x, 0, 1e-9);
  EXPECT_NEAR(rig.engine.lastRecenterShift().y, 0.5, 1e-9) << "the last noticeable move";
  EXPECT_EQ(rig.engine.checkCount(), 4);
  EXPECT_EQ((*rig.engine.base())[0], 0) << "the base pose stays";
  // The axes of the evaluating frame already use the moved pose.
  EXPECT_NEAR(rig.engine.rawAxes().at(Axis::pitch), 0.25, 1e-9);
}

TEST(EngineAutoRecenterTest, YawMovesShowAsTheXShift) {
  EngineRig rig(evaluationOnly());
  rig.hold(seatedFrame(0, 3, 0, -2), 1000);
  EXPECT_NEAR(rig.engine.lastRecenterShift().x, 0.5, 1e-9);  // 1.5 - 1
  EXPECT_NEAR(rig.engine.lastRecenterShift().y, 0, 1e-9);
  EXPECT_EQ(rig.engine.lastCheck(), Engine::Check::moved(1.5));
}

using Frames = std::vector<std::pair<OskavelFrame, int>>;  // frame, repeats

// n frames alternating between two left-shell pitches, a first.
Frames alternating(double a, double b, int n) {
  Frames frames;
  for (int i = 0; i < n; ++i) {
    frames.push_back({leftPitched(i % 2 == 0 ? a : b), 1});
  }
  return frames;
}

Frames operator+(Frames a, const Frames& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EngineAutoRecenterTest, PeriodsEndByWhatTheyHeld) {
  struct Case {
    const char* what;
    Frames frames;  // 1000 in all
    Engine::Check check;
    double origin;  // left pitch of the neutral pose afterwards
  } cases[] = {
      {"a jump: stood up, nothing moves", Frames{{leftPitched(0), 100}, {leftPitched(4.5), 900}},
       Engine::Check::stoodUp(), 0},
      {"20 forward: beyond the limits",
       Frames{{leftPitched(4), 1},
              {leftPitched(8), 1},
              {leftPitched(12), 1},
              {leftPitched(16), 1},
              {leftPitched(20), 996}},
       Engine::Check::beyondLimits(), 0},
      {"9 still blocks are too few", Frames{{leftPitched(4), 450}} + alternating(7, 4, 550),
       Engine::Check::moving(), 0},
      {"10 still blocks move", Frames{{leftPitched(4), 500}} + alternating(7, 4, 500),
       Engine::Check::moved(2), 2},
      {"as many moving frames as beyond: moving",
       alternating(0, 2.1, 500) + Frames{{leftPitched(5.5), 1}, {leftPitched(9.5), 499}},
       Engine::Check::moving(), 0},
      {"more beyond than moving",
       alternating(0, 2.1, 450) + Frames{{leftPitched(5.5), 1}, {leftPitched(9.5), 549}},
       Engine::Check::beyondLimits(), 0},
  };
  for (const Case& c : cases) {
    EngineRig rig(evaluationOnly());
    for (const auto& [frame, repeats] : c.frames) {
      rig.hold(frame, repeats);
    }
    EXPECT_EQ(rig.engine.checkCount(), 1) << c.what;
    EXPECT_EQ(rig.engine.lastCheck(), c.check) << c.what;
    EXPECT_NEAR((*rig.engine.origin())[0], c.origin, 1e-9) << c.what;
  }
}

TEST(EngineAutoRecenterTest, JumpSettlesForFiveHundredFrames) {
  EngineRig rig(evaluationOnly());
  // A jump near the end of the first period; the settling frames reach into the
  // second, which then holds too few measured frames to move anything.
  rig.hold(leftPitched(0), 900);
  rig.hold(leftPitched(4.5), 100);
  EXPECT_EQ(rig.engine.lastCheck(), Engine::Check::stoodUp());
  rig.hold(leftPitched(4.5), 1000);  // 401 settling, 599 measured: 11 still blocks
  EXPECT_EQ(rig.engine.lastCheck(), Engine::Check::moved(2.25));
  EXPECT_NEAR((*rig.engine.origin())[0], 2.25, 1e-9);
}

TEST(EngineAutoRecenterTest, NeutralPoseStaysWithinTheLimitsOfTheBase) {
  EngineRig rig(evaluationOnly());
  rig.hold(seatedFrame(8, 0, 8, 0), 5000);  // within the margin: 8 < 6 + 3
  EXPECT_EQ(rig.engine.checkCount(), 5);
  EXPECT_NEAR((*rig.engine.origin())[0], 6, 1e-9);
  EXPECT_NEAR((*rig.engine.origin())[3], 6, 1e-9);
  rig.hold(seatedFrame(-6.5, 7, -6.5, -7), 4000);  // back and swinging apart
  EXPECT_NEAR((*rig.engine.origin())[0], -4, 1e-9);
  EXPECT_NEAR((*rig.engine.origin())[1], 6, 1e-9);
  EXPECT_NEAR((*rig.engine.origin())[4], -6, 1e-9);
}

TEST(EngineAutoRecenterTest, RecenterAndReseatStartThePeriodAfresh) {
  EngineRig rig(evaluationOnly());
  rig.hold(leftPitched(4), 600);
  rig.engine.recenter();
  rig.hold(leftPitched(4), 10);
  rig.hold(leftPitched(4), 999);
  EXPECT_EQ(rig.engine.checkCount(), 0);
  rig.hold(leftPitched(4));
  EXPECT_EQ(rig.engine.checkCount(), 1);

  EngineRig reseated;  // jump muting on
  reseated.hold(leanFrame(0), 500);
  reseated.hold(leanFrame(24), 151);  // mutes, then re-seats on the 151st frame
  ASSERT_EQ(reseated.engine.recenterCount(), 1);
  // The re-seating frame is the first of the new period.
  reseated.hold(leanFrame(24), 998);
  EXPECT_EQ(reseated.engine.checkCount(), 0);
  reseated.hold(leanFrame(24));
  EXPECT_EQ(reseated.engine.checkCount(), 1);
}

TEST(EngineAutoRecenterTest, OffMeansNoEvaluations) {
  EngineRig rig(Settings{.autoRecenter = false});
  rig.hold(leftPitched(4), 3000);
  EXPECT_EQ(rig.engine.checkCount(), 0);
  EXPECT_EQ((*rig.engine.origin())[0], 0);
}

}  // namespace
}  // namespace oskavel::test
