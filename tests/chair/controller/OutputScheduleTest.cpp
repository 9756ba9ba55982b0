// The output loop's two schedules side by side on a clock the test sets: the demo
// script's frames, 100 a second, through 120 Hz passes alone, and through 120 Hz
// passes with a pass right after every frame. What reaches the desktop each second
// must be the same.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HandDrivenController.h"
#include "HandDrivenOptions.h"
#include "chair/keys/KeyStore.h"
#include "engine/core/DemoScript.h"
#include "engine/core/Engine.h"
#include "support/common/TempDir.h"
#include "support/engine/RecordingSink.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

using Access = HandDrivenController::Access;

// Time in steps of 1/600 s, where both rates meet: a frame every 6, a pass every 5.
constexpr int64_t stepsPerSecond = 600;
// Frames and passes fall on the same step every 30 steps, which is 20 times a second.
constexpr int64_t frameSteps = 6;
constexpr int64_t passSteps = 5;

// What one second of output came to.
struct Totals {
  // Movements are signed sums, so opposite ones cancel within a second; zoomIn and zoomOut count
  // key presses.
  int64_t scrollY = 0, scrollX = 0, zoomScroll = 0;
  int64_t pointerX = 0, pointerY = 0;
  int64_t zoomIn = 0, zoomOut = 0;
  double rotate = 0;
};

// Sorts the recorded calls by type. A scroll with the command modifier is a zoom, of which the
// vertical part is counted.
Totals totalsOf(const std::vector<test::SinkCall>& calls) {
  Totals totals;
  for (const auto& call : calls) {
    if (const auto* scroll = std::get_if<test::ScrollCall>(&call)) {
      if (scroll->modifiers.contains(Modifiers::cmd())) {
        totals.zoomScroll += scroll->dy;
      } else {
        totals.scrollY += scroll->dy;
        totals.scrollX += scroll->dx;
      }
    } else if (const auto* move = std::get_if<test::MoveCall>(&call)) {
      totals.pointerX += static_cast<int64_t>(move->dx);
      totals.pointerY += static_cast<int64_t>(move->dy);
    } else if (const auto* zoom = std::get_if<test::ZoomKeyCall>(&call)) {
      (zoom->key == ZoomKey::zoomIn ? totals.zoomIn : totals.zoomOut) += 1;
    } else if (const auto* rotate = std::get_if<test::RotateCall>(&call)) {
      totals.rotate += rotate->amount;
    }
  }
  return totals;
}

// One controller fed by hand: the chair's link up, frames and passes at the times given.
class Schedule : public HandDrivenController {
 public:
  Schedule(Mode mode, bool zoomWithScroll) {
    outputInto(sink);
    engine.setMode(mode);
    engine.settings.zoomWithScroll = zoomWithScroll;
    // The pointer never meets a screen edge.
    sink->setScreenBounds({-1e9, -1e9, 1e9, 1e9});
    start();
  }

  Totals takeSecond() {
    Totals totals = totalsOf(sink->outputCalls());
    sink->clear();
    return totals;
  }

  std::shared_ptr<test::RecordingSink> sink = std::make_shared<test::RecordingSink>();
};

struct Case {
  // Becomes the end of the test's name, where GoogleTest takes letters, digits and underscores.
  const char* name;
  Mode mode;
  bool zoomWithScroll;
};

class OutputSchedules : public ::testing::TestWithParam<Case> {};

TEST_P(OutputSchedules, APassAfterEveryFrameLeavesEachSecondsTotalsAsThe120HzLoopMadeThem) {
  // Both get the same frames and 120 scheduled passes a second. prompt gets 100 more, one after
  // each frame, so it makes 220 passes a second to the 120 of steady.
  Schedule steady(GetParam().mode, GetParam().zoomWithScroll);
  Schedule prompt(GetParam().mode, GetParam().zoomWithScroll);
  // Rounded up to whole seconds, so the script's full cycle is played.
  const auto seconds = static_cast<int64_t>(std::ceil(DemoScript::cycleLength()));
  Totals everything;
  for (int64_t second = 0; second < seconds; ++second) {
    SCOPED_TRACE("second " + std::to_string(second));
    // A second owns its last step but not its first instant: second 0 runs from step 1 to 600,
    // which holds exactly 100 frames and 120 passes.
    for (int64_t step = second * stepsPerSecond + 1; step <= (second + 1) * stepsPerSecond;
         ++step) {
      double t = static_cast<double>(step) / stepsPerSecond;
      // On a shared step such as 30 the frame comes before the scheduled pass, so that pass
      // already works with the new angles in both schedules.
      if (step % frameSteps == 0) {
        auto angles = DemoScript::pose(t).angles;
        steady.frame(t, angles);
        prompt.frame(t, angles);
        prompt.pass(t, false);
      }
      if (step % passSteps == 0) {
        steady.pass(t, true);
        prompt.pass(t, true);
      }
    }
    Totals a = steady.takeSecond();
    Totals b = prompt.takeSecond();
    // Whole units may fall on either side of a second's boundary, hence a tolerance of one.
    // Rotation is fractional and gets a tolerance for rounding alone.
    EXPECT_NEAR(a.scrollY, b.scrollY, 1);
    EXPECT_NEAR(a.scrollX, b.scrollX, 1);
    EXPECT_NEAR(a.zoomScroll, b.zoomScroll, 1);
    EXPECT_NEAR(a.pointerX, b.pointerX, 1);
    EXPECT_NEAR(a.pointerY, b.pointerY, 1);
    EXPECT_NEAR(a.zoomIn, b.zoomIn, 1);
    EXPECT_NEAR(a.zoomOut, b.zoomOut, 1);
    EXPECT_NEAR(a.rotate, b.rotate, 1e-6);
    // Absolute values keep opposite seconds from cancelling: 5 units up and then 5 down add up to
    // 10 here, not 0.
    everything.scrollY += std::abs(a.scrollY);
    everything.scrollX += std::abs(a.scrollX);
    everything.zoomScroll += std::abs(a.zoomScroll);
    everything.pointerX += std::abs(a.pointerX);
    everything.pointerY += std::abs(a.pointerY);
    everything.zoomIn += a.zoomIn;
    everything.zoomOut += a.zoomOut;
  }
  // The demo moved what this mode moves, so the comparison compared something.
  if (GetParam().mode == Mode::mouse) {
    EXPECT_GT(everything.pointerX, 0);
    EXPECT_GT(everything.pointerY, 0);
  } else {
    EXPECT_GT(everything.scrollY, 0);
    EXPECT_GT(everything.scrollX, 0);
    if (GetParam().zoomWithScroll) {
      EXPECT_GT(everything.zoomScroll, 0);
    } else {
      EXPECT_GT(everything.zoomIn, 0);
      EXPECT_GT(everything.zoomOut, 0);
    }
  }
}

// A frame handled just before a 120 Hz pass is served by that pass: no wake-up of its
// own. Otherwise, and while the loop is parked, the frame wakes it at once.
TEST(OutputWakes, AFrameJustBeforeAPassWaitsForItAndAnyOtherWakesTheLoop) {
  struct Wake {
    const char* name;
    std::optional<double> untilNextPass;
    bool wakes;
  };
  const Wake cases[] = {
      {"a pass due in 1 ms", 0.001, false},    {"a pass overdue", -0.001, false},
      {"a pass due in 5 ms", 0.005, true},     {"a pass due in 8 ms", 0.008, true},
      {"the loop parked", std::nullopt, true},
  };
  TempDir dir;
  MemoryDefaults defaults;
  KeyStore keyStore{dir.path()};
  Engine engine;
  double clock = 0;
  OskavelController controller(engine, keyStore, defaults,
                               handDrivenOptions([&] { return clock; }));
  for (const Wake& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Access::frameWakesOutput(controller, c.untilNextPass), c.wakes);
  }
}

// A chair sitting still needs no passes: once a pass finds the engine quiet, frames
// that leave it so wake nothing and their live time is still counted; the first frame
// that moves it wakes the loop at once.
TEST(OutputWakes, AChairSittingStillWakesTheLoopOnlyOnceItMoves) {
  for (Mode mode : {Mode::scroll, Mode::mouse}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Schedule chair(mode, false);
    const std::array<double, 7> still{2, 1, 0, 2, -1, 0, 0};
    double t = 0;
    for (int i = 0; i < 500 && chair.engine.isRecentering(); ++i) {
      chair.frame(t += 0.01, still);
    }
    ASSERT_FALSE(chair.engine.isRecentering());
    chair.clock = t;
    ASSERT_TRUE(Access::fullPass(*chair.controller, chair.state, t, 0, 0, true).quiet);
    ASSERT_FALSE(Access::fullPass(*chair.controller, chair.state, t, 1, 0, true).quiet)
        << "a game client is fed all the time";
    ASSERT_TRUE(Access::fullPass(*chair.controller, chair.state, t, 0, 0, true).quiet);
    chair.controller->takeUsage();

    for (int i = 0; i < 50; ++i) {
      chair.clock = t += 0.01;
      EXPECT_FALSE(Access::framesWakeOutput(*chair.controller, chair.link,
                                            {OskavelEvent::frame({still, "plain"})}));
    }
    // Then a lean, a little more each frame, until the engine moves.
    int frames = 50;
    bool woke = false;
    for (int k = 1; k <= 300 && !woke; ++k) {
      chair.clock = t += 0.01;
      frames += 1;
      const double d = 0.1 * k;
      const std::array<double, 7> leaning{2 + d, 1 + d, 0, 2 + d, -1 - d, 0, d};
      woke = Access::framesWakeOutput(*chair.controller, chair.link,
                                      {OskavelEvent::frame({leaning, "plain"})});
      EXPECT_EQ(woke, !chair.engine.isQuiet());
    }
    ASSERT_TRUE(woke) << "the lean never moved the engine";
    Access::resumeFromQuiet(*chair.controller, chair.state);
    EXPECT_FALSE(Access::fullPass(*chair.controller, chair.state, t, 0, 0, false).quiet);
    EXPECT_NEAR(chair.controller->takeUsage().live, 0.01 * frames, 1e-9)
        << "the still frames' time and the moving pass's, as passes would have counted";
  }
}

// The scroll mode runs with both ways of zooming. For the mouse mode the checks above don't look
// at zoomWithScroll.
INSTANTIATE_TEST_SUITE_P(EveryOutputMode, OutputSchedules,
                         ::testing::Values(Case{"ScrollAndZoomKeys", Mode::scroll, false},
                                           Case{"ScrollAndZoomByScrolling", Mode::scroll, true},
                                           Case{"Mouse", Mode::mouse, false}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace oskavel
