// The demo script played through the engine as the demo loop does: a frame every
// 10 ms, an output tick every 1/120 s, one whole cycle, defaults throughout.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "EngineTestSupport.h"
#include "engine/core/DemoScript.h"

namespace oskavel::test {
namespace {

// A call the engine made to its sink, with the time of the tick that caused it and the script step
// that time falls in.
struct TimedCall {
  double t;
  int step;  // 1 to 16, as numbered in the script
  SinkCall call;
};

// Adds up the step lengths until the sum passes t. A time exactly on a boundary belongs to the
// next step, and a time past the script's end to the last one.
int stepAt(double t) {
  double start = 0;
  for (size_t i = 0; i < DemoScript::steps.size(); ++i) {
    start += DemoScript::steps[i].duration();
    if (t < start) {
      return int(i) + 1;
    }
  }
  return int(DemoScript::steps.size());
}

// Owns an engine and the sink that records its calls. The frame and tick counters outlive a call
// to play, so a test can stop mid-script, act on the engine and play on from there.
class DemoPlayback {
 public:
  explicit DemoPlayback(Mode mode) : sink_(std::make_shared<RecordingSink>()) {
    engine_.sink = sink_;
    engine_.setMode(mode);
    // The script's first frames are used up to learn the neutral pose, so output can start only
    // after them.
    engine_.recenter();
  }

  // Plays until `seconds`; `beforeTick` may act on the engine at a tick's time.
  void play(double seconds, const std::function<void(Engine&, double)>& beforeTick = {}) {
    constexpr double frameDt = 0.01;
    constexpr double tickDt = 1.0 / 120;
    for (;;) {
      // Both times are computed from counters. Adding up 0.01 and 1/120 thousands of times would
      // let rounding errors grow and shift calls across step boundaries.
      double frameTime = double(frames_) * frameDt;
      double tickTime = double(ticks_ + 1) * tickDt;
      // Neither the next frame nor the next tick is due yet. No counter has moved, so a later call
      // to play begins with exactly these two.
      if (std::min(frameTime, tickTime) > seconds) {
        return;
      }
      // Takes whichever is due first: frame 0 at 0 s, a tick at 0.0083, a frame at 0.01, a tick at
      // 0.0167. On equal times the frame goes first, so the tick sees the newest pose.
      if (frameTime <= tickTime) {
        engine_.handle({DemoScript::pose(frameTime).angles, "demo"});
        ++frames_;
        continue;
      }
      // Taken before the hook runs, so calls the hook causes are timed with this tick as well.
      size_t before = sink_->size();
      if (beforeTick) {
        beforeTick(engine_, tickTime);
      }
      engine_.tick(tickDt);
      ++ticks_;
      std::vector<SinkCall> calls = sink_->calls();
      for (size_t i = before; i < calls.size(); ++i) {
        // The sink also records when the engine asks for the screen bounds or the cursor. Those
        // post nothing, so they are left out of the timed calls.
        if (!std::holds_alternative<ScreenBoundsCall>(calls[i]) &&
            !std::holds_alternative<CursorCall>(calls[i])) {
          timed_.push_back({tickTime, stepAt(tickTime), calls[i]});
        }
      }
    }
  }

  template <typename Call>
  std::vector<TimedCall> callsOf(const std::function<bool(const Call&)>& match = {}) const {
    std::vector<TimedCall> result;
    for (const TimedCall& timed : timed_) {
      const Call* call = std::get_if<Call>(&timed.call);
      // An empty match accepts each call of the wanted type; calls of other types give a null
      // pointer and are skipped.
      if (call && (!match || match(*call))) {
        result.push_back(timed);
      }
    }
    return result;
  }
  const std::vector<TimedCall>& timed() const { return timed_; }
  Engine& engine() { return engine_; }
  RecordingSink& sink() { return *sink_; }

 private:
  Engine engine_;
  std::shared_ptr<RecordingSink> sink_;
  std::vector<TimedCall> timed_;
  int64_t frames_ = 0;
  int64_t ticks_ = 0;
};

// Drops counts and order. Comparing the set shows that each listed step gave such output and that
// no other step did.
std::set<int> stepsOf(const std::vector<TimedCall>& calls) {
  std::set<int> steps;
  for (const TimedCall& c : calls) {
    steps.insert(c.step);
  }
  return steps;
}

// Steps in which the pose rests where no mode gives output, or has just eased there.
const std::set<int> quietSteps{1, 16};

TEST(DemoPlaybackTest, ScrollModeScrollsRotatesAndZoomsInTheirSteps) {
  DemoPlayback demo(Mode::scroll);
  demo.play(DemoScript::cycleLength());

  using Pred = std::function<bool(const ScrollCall&)>;
  auto down = demo.callsOf<ScrollCall>(Pred([](const ScrollCall& c) { return c.dy < 0; }));
  auto up = demo.callsOf<ScrollCall>(Pred([](const ScrollCall& c) { return c.dy > 0; }));
  auto right = demo.callsOf<ScrollCall>(Pred([](const ScrollCall& c) { return c.dx > 0; }));
  auto left = demo.callsOf<ScrollCall>(Pred([](const ScrollCall& c) { return c.dx < 0; }));
  // Leaning forward scrolls with negative dy (the vertical output is inverted).
  EXPECT_EQ(stepsOf(down), (std::set<int>{2, 3}));
  EXPECT_EQ(stepsOf(up), (std::set<int>{4, 5}));
  EXPECT_EQ(stepsOf(right), (std::set<int>{6, 7}));
  // Step 7 is in both sets because the lean passes from right to left within it. Steps 10 and 13
  // do the same for rotation and zoom.
  EXPECT_EQ(stepsOf(left), (std::set<int>{7, 8}));
  for (const TimedCall& c : demo.callsOf<ScrollCall>()) {
    EXPECT_TRUE(std::get<ScrollCall>(c.call).modifiers.empty());
  }

  // Holding step 2 (pitch 40: pad output 4/9) scrolls 1500 x 4/9 pixels a second.
  int64_t held = 0;
  for (const TimedCall& c : down) {
    // A window of 2.5 s inside the hold, which keeps the easing in and out of the lean out of the
    // sum.
    if (c.t >= 3.7 && c.t < 6.2) {
      held += std::get<ScrollCall>(c.call).dy;
    }
  }
  // 1500 x 4/9 is about 667 pixels a second, so 2.5 s give about -1667. One tick is about 5.6
  // pixels, so the tolerance of 10 covers rounding and a tick at the window's edge.
  EXPECT_NEAR(double(held), -1500.0 * 4 / 9 * 2.5, 10);

  auto rotations = demo.callsOf<RotateCall>();
  EXPECT_EQ(stepsOf(rotations), (std::set<int>{9, 10, 11}));
  std::vector<GesturePhase> phases;
  for (const TimedCall& c : rotations) {
    const auto& r = std::get<RotateCall>(c.call);
    // Leaves only the starts and ends, whose order is compared below.
    if (r.phase != GesturePhase::changed) {
      phases.push_back(r.phase);
    }
    // In step 10 the swing crosses the middle, so the expected sign changes at 27.3 s. The ending
    // call is left out, as its amount isn't part of the swing.
    if (r.phase != GesturePhase::ended) {
      // Swinging right rotates with a negative amount, swinging left positive.
      EXPECT_EQ(r.amount < 0, c.step == 9 || (c.step == 10 && c.t < 27.3)) << c.t;
    }
  }
  EXPECT_EQ(phases, (std::vector<GesturePhase>{GesturePhase::began, GesturePhase::ended,
                                               GesturePhase::began, GesturePhase::ended}));

  using ZoomPred = std::function<bool(const ZoomKeyCall&)>;
  auto zoomIn = demo.callsOf<ZoomKeyCall>(
      ZoomPred([](const ZoomKeyCall& c) { return c.key == ZoomKey::zoomIn; }));
  auto zoomOut = demo.callsOf<ZoomKeyCall>(
      ZoomPred([](const ZoomKeyCall& c) { return c.key == ZoomKey::zoomOut; }));
  EXPECT_EQ(stepsOf(zoomIn), (std::set<int>{12, 13}));
  EXPECT_EQ(stepsOf(zoomOut), (std::set<int>{13, 14}));
  // Zooming comes as single key presses, so the test allows a range for their number instead of a
  // sum.
  EXPECT_GE(zoomIn.size(), 4u);
  EXPECT_LE(zoomIn.size(), 8u);
  EXPECT_GE(zoomOut.size(), 4u);
  EXPECT_LE(zoomOut.size(), 8u);

  // Step 15 is quiet in scroll mode too, although the same pose moves the pointer in mouse mode.
  for (const TimedCall& c : demo.timed()) {
    EXPECT_FALSE(quietSteps.contains(c.step) || c.step == 15) << describe(c.call) << " at " << c.t;
  }
  // Shows that the quiet steps were quiet because of the pose and not because the engine had been
  // muted.
  EXPECT_FALSE(demo.engine().isMuted());
}

TEST(DemoPlaybackTest, MouseModeMovesThePointerAndClicksWithTheKnees) {
  DemoPlayback demo(Mode::mouse);
  // The pointer starts in the middle of a very large screen, with 50000 pixels on each side, so
  // that no edge cuts a move short.
  demo.sink().setScreenBounds({0, 0, 100000, 100000});
  demo.sink().setCursor({50000, 50000});
  demo.play(DemoScript::cycleLength());

  using Pred = std::function<bool(const MoveCall&)>;
  // A positive dy moves the pointer down. Leaning forward in step 2 gives that here, while it
  // gives a negative dy when scrolling.
  auto downward = demo.callsOf<MoveCall>(Pred([](const MoveCall& m) { return m.dy > 0; }));
  auto upward = demo.callsOf<MoveCall>(Pred([](const MoveCall& m) { return m.dy < 0; }));
  auto rightward = demo.callsOf<MoveCall>(Pred([](const MoveCall& m) { return m.dx > 0; }));
  auto leftward = demo.callsOf<MoveCall>(Pred([](const MoveCall& m) { return m.dx < 0; }));
  EXPECT_EQ(stepsOf(downward), (std::set<int>{2, 3, 15, 16}));
  EXPECT_EQ(stepsOf(upward), (std::set<int>{4, 5}));
  EXPECT_EQ(stepsOf(rightward), (std::set<int>{9, 10}));
  EXPECT_EQ(stepsOf(leftward), (std::set<int>{10, 11}));
  EXPECT_TRUE(demo.callsOf<ScrollCall>().empty()) << "no knee is pressed down alone";

  auto buttons = demo.callsOf<ButtonCall>();
  std::vector<ButtonCall> presses;
  for (const TimedCall& c : buttons) {
    presses.push_back(std::get<ButtonCall>(c.call));
  }
  EXPECT_EQ(presses, (std::vector<ButtonCall>{{Button::left, true},
                                              {Button::left, false},
                                              {Button::right, true},
                                              {Button::right, false}}));
  // Four calls in three steps: two of them share a step.
  EXPECT_EQ(stepsOf(buttons), (std::set<int>{12, 13, 14}));
  EXPECT_EQ(buttons.front().step, 12);

  // Each move is posted where the pointer was plus its delta.
  Point at{50000, 50000};
  for (const TimedCall& c : demo.callsOf<MoveCall>()) {
    const auto& m = std::get<MoveCall>(c.call);
    EXPECT_EQ(m.x, at.x + m.dx);
    EXPECT_EQ(m.y, at.y + m.dy);
    // Follows the posted position, so each move is checked against the one before it.
    at = {m.x, m.y};
  }
}

TEST(DemoPlaybackTest, WasdModeHoldsKeysWhileLeaningAndClicksWithTheKnees) {
  DemoPlayback demo(Mode::wasd);
  demo.play(DemoScript::cycleLength());

  std::vector<KeyCall> keys;
  std::vector<int> steps;
  for (const TimedCall& c : demo.callsOf<KeyCall>()) {
    keys.push_back(std::get<KeyCall>(c.call));
    steps.push_back(c.step);
  }
  EXPECT_EQ(keys, (std::vector<KeyCall>{{GameKey::w, true},
                                        {GameKey::w, false},
                                        {GameKey::s, true},
                                        {GameKey::s, false},
                                        {GameKey::d, true},
                                        {GameKey::d, false},
                                        {GameKey::a, true},
                                        {GameKey::a, false}}));
  // Matches the key list entry by entry: w goes down in step 2 and up in step 3, and in step 7 d
  // is released before a is pressed.
  EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6, 7, 7, 8}));

  std::vector<ButtonCall> presses;
  for (const TimedCall& c : demo.callsOf<ButtonCall>()) {
    presses.push_back(std::get<ButtonCall>(c.call));
  }
  EXPECT_EQ(presses, (std::vector<ButtonCall>{{Button::left, true},
                                              {Button::left, false},
                                              {Button::right, true},
                                              {Button::right, false}}));
  EXPECT_GT(demo.engine().stopShifts(), 0) << "the leans of steps 2 and 4 pass the stops";
  // After the whole cycle no key is left held down.
  EXPECT_TRUE(demo.engine().wasdHeld().empty());
}

TEST(DemoPlaybackTest, ModeChangeMidLeanReleasesButtonsThenKeys) {
  DemoPlayback demo(Mode::wasd);
  // Into step 12's hold the left button is down; lean forward too and turn left.
  demo.play(33.5);
  // The rest of the test needs a button that is down; without one there would be no release to
  // look for.
  ASSERT_FALSE(demo.callsOf<ButtonCall>().empty());
  demo.engine().handle(seatedFrame(17, -12, 17, 12, -20));
  // Ticks the engine directly, so these calls reach the sink but not the timed list.
  demo.engine().tick(1.0 / 120);
  ASSERT_EQ(demo.engine().wasdHeld(), (std::set<GameKey>{GameKey::w, GameKey::a}));
  // Clears the presses, so that what follows holds only what the mode change posts.
  demo.sink().clear();
  demo.engine().setMode(Mode::off);
  // setMode posts the releases itself, without waiting for a tick: first the button, then the
  // keys.
  EXPECT_EQ(demo.sink().outputCalls(),
            (std::vector<SinkCall>{ButtonCall{Button::left, false}, KeyCall{GameKey::a, false},
                                   KeyCall{GameKey::w, false}}));
  demo.sink().clear();
  demo.play(DemoScript::cycleLength());
  EXPECT_TRUE(demo.sink().outputCalls().empty()) << "off mode posts nothing";
}

TEST(DemoPlaybackTest, OffModeAndRecenteringPostNothing) {
  DemoPlayback off(Mode::off);
  off.play(DemoScript::cycleLength());
  // The sink's size counts its questions about the screen and cursor too, so in off mode the
  // engine doesn't even ask.
  EXPECT_EQ(off.sink().size(), 0u);

  DemoPlayback scroll(Mode::scroll);
  // Frames at 0 to 0.09 s make ten, and the eleventh would come at 0.1. Eleven ticks run in that
  // time as well, and none of them may post anything.
  scroll.play(0.095);  // the first ten frames take the neutral pose
  EXPECT_FALSE(scroll.engine().isRecentering());
  // All the frames so far went into the neutral pose, so there is no output value yet.
  EXPECT_TRUE(scroll.engine().values().empty());
  EXPECT_EQ(scroll.sink().size(), 0u);
}

}  // namespace
}  // namespace oskavel::test
