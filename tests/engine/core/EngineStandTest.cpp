/*
 * Feeds hand-made poses to an engine and checks when it mutes itself for a standing user and when
 * it resumes. Each rig has already taken zero as neutral, so frame angles are offsets from it.
 * Time is counted in handled frames, while a button press waits for a tick. Two ways to a mute are
 * covered: a still rest away from neutral soon after a jump, and shells tilted upright for 30
 * frames in a row.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace oskavel::test {
namespace {

// Knees open by 24 degrees: the left shell's yaw 12 from neutral (at least the
// 10 that means standing) and the left button held through the click axis.
OskavelFrame restingAway(double wobble = 0) {
  return seatedFrame(wobble, -12, 0, 12);
}

size_t buttonReleases(const RecordingSink& sink) {
  size_t n = 0;
  for (const ButtonCall& call : sink.callsOf<ButtonCall>()) {
    n += call.down ? 0 : 1;
  }
  return n;
}

// Jumps to the resting pose, moves about for `moving` frames, then rests.
void standUp(EngineRig& rig, int moving, int resting) {
  rig.hold(restingAway());  // the jump
  // Handling a frame presses nothing by itself; without this tick there would be no press for a
  // later release to end.
  rig.engine.tick(0.01);    // presses the left button
  for (int i = 0; i < moving; ++i) {
    // Alternating 0.5 and -0.5 moves the left pitch a full degree between frames, too much to
    // count as still.
    rig.hold(restingAway(i % 2 == 0 ? 0.5 : -0.5));
  }
  rig.hold(restingAway(), resting);
}

TEST(EngineStandTest, RestingAwaySoonAfterAJumpMutesOnce) {
  struct Case {
    const char* what;
    int movingFrames;
    bool mutes;
  } cases[] = {
      {"rest begins 200 frames after the jump", 199, true},
      {"rest begins 201 frames after the jump", 200, true},
      {"rest begins 202 frames after the jump", 201, false},
      {"rest begins 400 frames after the jump", 399, false},
  };
  for (const Case& c : cases) {
    EngineRig rig(Settings{}, Mode::wasd);
    // With 199 moving frames the first resting frame is the 200th after the jump. These 99 resting
    // frames are one short of the 100 needed, and the next hold completes them.
    standUp(rig, c.movingFrames, 99);
    EXPECT_FALSE(rig.engine.isMuted()) << c.what << ": the window is not yet still";
    rig.hold(restingAway());
    EXPECT_EQ(rig.engine.isMuted(), c.mutes) << c.what;
    EXPECT_EQ(buttonReleases(*rig.sink), c.mutes ? 1u : 0u) << c.what;
    rig.hold(restingAway(), 50);
    EXPECT_EQ(buttonReleases(*rig.sink), c.mutes ? 1u : 0u) << c.what;
  }
}

TEST(EngineStandTest, RestingNearNeutralOrWobblingDoesNotMute) {
  EngineRig near(Settings{}, Mode::wasd);
  // 9.9 stays just under the 10 degrees that count as away, so even 151 still frames do not mute.
  near.hold(seatedFrame(9.9, 0, 0, 0));
  near.hold(seatedFrame(9.9, 0, 0, 0), 150);
  EXPECT_FALSE(near.engine.isMuted());

  EngineRig wobbling(Settings{}, Mode::wasd);
  wobbling.hold(restingAway());
  for (int i = 0; i < 200; ++i) {
    wobbling.hold(restingAway(i % 2 == 0 ? 0 : 0.41));
  }
  EXPECT_FALSE(wobbling.engine.isMuted());
}

TEST(EngineStandTest, MovingMoreThanTwoDegreesFromRestResumes) {
  EngineRig rig(Settings{}, Mode::wasd);
  standUp(rig, 10, 100);
  ASSERT_TRUE(rig.engine.isMuted());
  // This frame and the next each sit exactly 2 degrees from the resting pose, one in pitch and one
  // in yaw, and the limit itself does not resume. The right yaw of 14.1 is 2.1 away and does.
  rig.hold(seatedFrame(2, -12, 0, 12));
  rig.hold(seatedFrame(0, -10, 0, 12));
  EXPECT_TRUE(rig.engine.isMuted());
  rig.hold(seatedFrame(0, -12, 0, 14.1));  // knees a little wider: the button is asked for
  EXPECT_FALSE(rig.engine.isMuted());
  size_t before = rig.sink->size();
  rig.engine.tick(0.01);  // resuming pressed nothing by itself; the tick does
  EXPECT_EQ(rig.sink->callsOf<ButtonCall>().back(), (ButtonCall{Button::left, true}));
  EXPECT_EQ(rig.sink->size(), before + 1);
}

TEST(EngineStandTest, UprightShellsMuteAfterThirtyFramesAndResumeWithin40) {
  EngineRig rig(Settings{}, Mode::wasd);
  rig.hold(seatedFrame(60, 0, 0, 0), 29);
  EXPECT_FALSE(rig.engine.isMuted());
  rig.hold(seatedFrame(60, 0, 0, 0));
  EXPECT_TRUE(rig.engine.isMuted());
  // One shell angle still at 40 is enough to keep the mute; the check after the second frame
  // covers both.
  rig.hold(seatedFrame(40, 0, 0, 0));
  rig.hold(seatedFrame(20, 0, 0, 0, 0, 40));  // a roll angle counts too
  EXPECT_TRUE(rig.engine.isMuted());
  rig.hold(seatedFrame(39.9, 0, 0, 0, 0, 39.9));
  EXPECT_FALSE(rig.engine.isMuted());
}

TEST(EngineStandTest, UprightCountRestartsWhenTheTiltDrops) {
  EngineRig rig(Settings{}, Mode::wasd);
  rig.hold(seatedFrame(0, 0, 70, 0), 20);
  rig.hold(seatedFrame(0, 0, 59, 0));
  // If the count survived the single frame at 59, these would bring it to 20 + 29 = 49 and mute.
  rig.hold(seatedFrame(0, 0, 70, 0), 29);
  EXPECT_FALSE(rig.engine.isMuted());
  rig.hold(seatedFrame(0, 0, 70, 0));
  EXPECT_TRUE(rig.engine.isMuted());
}

TEST(EngineStandTest, WithoutMuteOnJumpNothingMutesButAMuteStays) {
  EngineRig rig(Settings{.muteOnJump = false}, Mode::wasd);
  rig.hold(seatedFrame(70, 0, 0, 0), 100);
  standUp(rig, 10, 150);
  EXPECT_FALSE(rig.engine.isMuted());

  EngineRig muted(Settings{}, Mode::wasd);
  muted.hold(seatedFrame(70, 0, 0, 0), 30);
  ASSERT_TRUE(muted.engine.isMuted());
  muted.engine.settings.muteOnJump = false;
  muted.hold(seatedFrame(70, 0, 0, 0), 100);
  EXPECT_TRUE(muted.engine.isMuted());
  muted.hold(seatedFrame(0, 0, 0, 0));
  EXPECT_FALSE(muted.engine.isMuted()) << "a resume condition still resumes";
}

TEST(EngineStandTest, GameModeUsesStandDetectionInsteadOfJumpMuting) {
  EngineRig rig;  // scroll mode
  rig.engine.setGameMode(true);
  rig.hold(leanFrame(30));
  EXPECT_FALSE(rig.engine.isMuted());
  rig.hold(seatedFrame(0, 0, 65, 0), 30);
  EXPECT_TRUE(rig.engine.isMuted());
  rig.engine.setGameMode(false);
  EXPECT_FALSE(rig.engine.isMuted());
}

TEST(EngineStandTest, LeavingWasdOrRecenteringReturnsToSeated) {
  EngineRig rig(Settings{}, Mode::wasd);
  standUp(rig, 10, 100);
  ASSERT_TRUE(rig.engine.isMuted());
  // A mode change lifts the mute at once, with no new frame handled, as does recentering below.
  rig.engine.setMode(Mode::mouse);
  EXPECT_FALSE(rig.engine.isMuted());

  EngineRig again(Settings{}, Mode::wasd);
  standUp(again, 10, 100);
  ASSERT_TRUE(again.engine.isMuted());
  again.engine.recenter();
  EXPECT_FALSE(again.engine.isMuted());
}

}  // namespace
}  // namespace oskavel::test
