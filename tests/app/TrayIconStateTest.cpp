/*
 * Checks what the tray icon shows and how it moves, without a tray or a real clock.
 * TrayIconLook::of turns a snapshot and two flags into a look, which is compared row by row.
 * TrayIconAnimator keeps state between ticks: it is fed an EngineReading, a time in seconds and
 * the reduced-motion flag, and answers with a frame and whether the icon needs refreshing. Since
 * the tests pass the time in, the wiggle and bob can be checked at exact moments, and a test that
 * needs a clean history makes a new animator.
 */
#include "app/TrayIconState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace oskavel {
namespace {

TEST(TrayIconLook, FollowsTheChairTheModeAndTheStand) {
  using Status = MenuSnapshot::Status;
  const std::string connected = "Connected: Oskavel 1";
  struct {
    const char* name;
    Status status;
    bool demo, muted;
    Mode mode;
    // Handed to TrayIconLook::of next to the snapshot. The last two rows show that the glyph needs
    // both: a pending wiggle with motion allowed leaves the text empty.
    bool pending, reduce;
    TrayIconLook expected;
  } cases[] = {
      {"no chair",
       Status::searching,
       false,
       false,
       Mode::scroll,
       false,
       false,
       {"Looking for Oskavel\u2026 (plug in its USB cable)", true, "", false}},
      {"keys missing",
       Status::needsKeys,
       false,
       false,
       Mode::scroll,
       false,
       false,
       {"Oskavel 1 needs its keys", true, "", false}},
      {"running",
       Status::running,
       false,
       false,
       Mode::scroll,
       false,
       false,
       {connected, false, "", true}},
      {"demo",
       Status::running,
       true,
       false,
       Mode::scroll,
       false,
       false,
       {"Demo mode (no chair connected)", false, "", true}},
      {"running in Off",
       Status::running,
       false,
       false,
       Mode::off,
       false,
       false,
       {connected, true, "", false}},
      {"stood up",
       Status::running,
       false,
       true,
       Mode::mouse,
       false,
       false,
       {connected + "\nPaused: stood up (sit back down to resume)", true, "", true}},
      {"wiggle pending with reduced motion",
       Status::running,
       false,
       false,
       Mode::scroll,
       true,
       true,
       {connected, false, "\u21BA", true}},
      {"wiggle pending with motion",
       Status::running,
       false,
       false,
       Mode::scroll,
       true,
       false,
       {connected, false, "", true}},
  };
  for (const auto& c : cases) {
    MenuSnapshot s;
    s.status = c.status;
    s.label = "Oskavel 1";
    s.isDemo = c.demo;
    s.iconMuted = c.muted;
    s.mode = c.mode;
    EXPECT_EQ(TrayIconLook::of(s, c.pending, c.reduce), c.expected) << c.name;
    // The tooltip's first line is the menu's status line, word for word.
    const std::string first = c.expected.tooltip.substr(0, c.expected.tooltip.find('\n'));
    // With a one-line tooltip, find returns npos and substr yields the whole string. In the
    // stood-up row it cuts off the "Paused" line, which the status line does not contain.
    EXPECT_EQ(first, StatusMenu::statusLine(s)) << c.name;
  }
}

TEST(TrayIconAnimator, AutomaticRecenterWigglesOppositeToTheShiftThenRests) {
  TrayIconAnimator animator;
  EngineReading r;
  // A count differing from what the new animator has seen is what starts the wiggle; the later
  // ticks pass the same reading and do not restart it.
  r.recenterCount = 1;
  r.lastRecenterShift = {3, 4};  // unit (0.6, 0.8): the wiggle runs along (-0.6, -0.8)
  auto tick = animator.tick(r, 100, false);
  EXPECT_TRUE(tick.refreshIcon);
  ASSERT_EQ(tick.frame.kind, IconFrame::Kind::moved);
  // The first frame has full amplitude, 2.5 points against the unit shift: (-1.5, -2.0).
  EXPECT_NEAR(tick.frame.dx, -0.6 * 2.5, 1e-9);
  EXPECT_NEAR(tick.frame.dy, -0.8 * 2.5, 1e-9);

  tick = animator.tick(r, 100.5, false);
  // The damped cosine half a second in. cos(1.5π) is 0, so the mark is passing through its centre
  // at this moment and the expected offset is practically zero.
  const double amplitude = 2.5 * std::exp(-1.5) * std::cos(1.5 * 3.14159265358979323846);
  EXPECT_NEAR(tick.frame.dx, -0.6 * amplitude, 1e-9);
  // The icon is refreshed when the wiggle starts and when it ends; the frames between only move
  // the mark.
  EXPECT_FALSE(tick.refreshIcon);

  // 1.6 s after the start, just past the end. Rest is reported once, and the tick after it says
  // unchanged.
  tick = animator.tick(r, 101.6, false);
  EXPECT_TRUE(tick.refreshIcon) << "the wiggle ends after 1.5 s";
  EXPECT_EQ(tick.frame.kind, IconFrame::Kind::rest);
  EXPECT_FALSE(animator.recenterPending());
  tick = animator.tick(r, 101.7, false);
  EXPECT_EQ(tick.frame.kind, IconFrame::Kind::unchanged) << "at rest nothing is redrawn";
}

TEST(TrayIconAnimator, ReducedMotionDrawsNoWiggleAndAReseatMovesNothing) {
  TrayIconAnimator reduced;
  EngineReading r;
  r.recenterCount = 1;
  r.lastRecenterShift = {1, 0};
  EXPECT_EQ(reduced.tick(r, 0, true).frame.kind, IconFrame::Kind::unchanged);
  EXPECT_TRUE(reduced.recenterPending()) << "the tray shows the glyph instead";

  TrayIconAnimator reseat;
  // A zero shift has no direction to normalise. The frame must still be exactly (0, 0): a NaN from
  // dividing by the length would fail the comparison.
  r.lastRecenterShift = {0, 0};
  auto tick = reseat.tick(r, 0, false);
  EXPECT_EQ(tick.frame, (IconFrame{IconFrame::Kind::moved, 0, 0}));
}

TEST(TrayIconAnimator, ScrollingBobsUpToTwoPointsAlongTheScroll) {
  TrayIconAnimator animator;
  EngineReading r;
  r.scrollActivity = {0, -0.5};
  double deepest = 0;
  // Thirty ticks cover about one second, or roughly three bobs. The offset must stay on the
  // scroll's side of the centre, hence dy is never above 0, and the tolerance below allows for
  // ticks that just miss the lowest point.
  for (int i = 0; i < 30; ++i) {
    const auto tick = animator.tick(r, i / 30.0, false);
    ASSERT_EQ(tick.frame.kind, IconFrame::Kind::moved);
    EXPECT_EQ(tick.frame.dx, 0);
    EXPECT_LE(tick.frame.dy, 0);
    deepest = std::min(deepest, tick.frame.dy);
  }
  EXPECT_NEAR(deepest, -2, 0.05) << "3.25 bobs a second at half intensity reach 2 points";
  r.scrollActivity = {};
  EXPECT_EQ(animator.tick(r, 1.1, false).frame.kind, IconFrame::Kind::rest);

  TrayIconAnimator reduced;
  // Four times the intensity used above still gives an offset of 2 points, so a stronger scroll
  // does not push the mark further out.
  r.scrollActivity = {2, 0};
  EXPECT_EQ(reduced.tick(r, 0, true).frame, (IconFrame{IconFrame::Kind::moved, 2, 0}))
      << "reduced motion rests 2 points off centre";
}

TEST(TrayIconAnimator, MuteChangesAndNewChecksAreSeen) {
  TrayIconAnimator animator;
  EngineReading r;
  r.isMuted = true;
  r.checkCount = 4;
  r.lastCheck = Engine::Check::stoodUp();
  // The time passed to this tick becomes the check's time. The next tick has the same checkCount,
  // so it must leave that time at 7 instead of moving it to 8.
  auto tick = animator.tick(r, 7, false);
  EXPECT_TRUE(tick.refreshIcon);
  EXPECT_TRUE(animator.muted());
  ASSERT_TRUE(animator.lastCheck());
  EXPECT_EQ(animator.lastCheck()->at, 7);
  EXPECT_EQ(animator.lastCheck()->result, Engine::Check::stoodUp());
  EXPECT_FALSE(animator.tick(r, 8, false).refreshIcon);
  EXPECT_EQ(animator.lastCheck()->at, 7) << "the same check is not seen again";
}

// Offsets are multiplied by four and rounded to whole numbers: 0.1 gives 0.4 and becomes 0, while
// 0.13 gives 0.52 and becomes 1. Nearby offsets thus get the same pair.
TEST(TrayIconAnimator, OffsetsShareAPictureByQuarterPoints) {
  EXPECT_EQ(TrayIconAnimator::quantised(0.1, -0.1), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(TrayIconAnimator::quantised(1.0, -2.0), (std::pair<int, int>{4, -8}));
  EXPECT_EQ(TrayIconAnimator::quantised(0.13, 0), (std::pair<int, int>{1, 0}));
}

}  // namespace
}  // namespace oskavel
