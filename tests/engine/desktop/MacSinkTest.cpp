/*
 * Checks how MacSink turns the engine's calls into posted input. An unmodified scroll asks a probe
 * which axes may scroll, a modified one holds Control around the wheel instead, and pixels become
 * hi-res wheel units and whole notches, with the remainder kept in the sink for the next call.
 * Scrolls, zooms and presses are also reported to a usage counter. A recording poster writes each
 * action as a line of text; a wheel line gives the vertical and horizontal hi-res units, then the
 * vertical and horizontal notches.
 */
#include "engine/desktop/MacSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/desktop/ScrollTarget.h"
#include "support/platform/RecordingPoster.h"
#include "support/platform/ScriptedAccessibility.h"

namespace oskavel {
namespace {

// Gives a preset answer, both axes unless a test changes it, and notes how often and for which
// point it was asked.
class FixedProbe final : public ScrollProbe {
 public:
  ScrollAxes scrollable(Point at) override {
    ++asked;
    askedAt = at;
    return answer;
  }
  ScrollAxes answer{true, true};
  int asked = 0;
  Point askedAt;
};

class CountingCounter final : public UsageCounter {
 public:
  void count(CountedInput kind) override { ++counts[kind]; }
  std::map<CountedInput, int> counts;
};

// The sink is declared last because members are built in order and it takes the other three. They
// are shared, so a test can set them up and read them while the sink uses them.
struct SinkFixture {
  std::shared_ptr<RecordingPoster> poster = std::make_shared<RecordingPoster>();
  std::shared_ptr<FixedProbe> probe = std::make_shared<FixedProbe>();
  std::shared_ptr<CountingCounter> counter = std::make_shared<CountingCounter>();
  MacSink sink{poster, probe, counter};
};

TEST(MacSinkTest, CountsScrollsZoomsAndPressesButNotReleasesOrEmptyScrolls) {
  struct Case {
    const char* name;
    std::function<void(MacSink&)> call;
    int scrolls, zooms, clicks;
  };
  const Case cases[] = {
      {"empty scroll", [](MacSink& s) { s.scroll(0, 0, Modifiers::none()); }, 0, 0, 0},
      {"vertical scroll", [](MacSink& s) { s.scroll(5, 0, Modifiers::none()); }, 1, 0, 0},
      {"horizontal scroll", [](MacSink& s) { s.scroll(0, -3, Modifiers::none()); }, 1, 0, 0},
      {"command scroll", [](MacSink& s) { s.scroll(2, 0, Modifiers::cmd()); }, 1, 0, 0},
      {"zoom in", [](MacSink& s) { s.zoomKey(ZoomKey::zoomIn); }, 0, 1, 0},
      {"zoom out", [](MacSink& s) { s.zoomKey(ZoomKey::zoomOut); }, 0, 1, 0},
      {"left press", [](MacSink& s) { s.button(Button::left, true); }, 0, 0, 1},
      {"right press", [](MacSink& s) { s.button(Button::right, true); }, 0, 0, 1},
      {"left release", [](MacSink& s) { s.button(Button::left, false); }, 0, 0, 0},
      {"game key", [](MacSink& s) { s.key(GameKey::w, true); }, 0, 0, 0},
      {"move", [](MacSink& s) { s.move(3, 4, 1, 1, std::nullopt); }, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps the counts down to that one call.
    SinkFixture f;
    c.call(f.sink);
    EXPECT_EQ(f.counter->counts[CountedInput::scroll], c.scrolls);
    EXPECT_EQ(f.counter->counts[CountedInput::zoom], c.zooms);
    EXPECT_EQ(f.counter->counts[CountedInput::click], c.clicks);
  }
}

// The output loop also passes between its 120 Hz passes; once it marks the periods,
// a scroll is counted at most once in each, however many calls it was split into.
TEST(MacSinkTest, CountsOneScrollAPeriodOnceTheOutputLoopMarksPeriods) {
  SinkFixture f;
  f.sink.scroll(5, 0, Modifiers::none());
  f.sink.scroll(5, 0, Modifiers::none());
  EXPECT_EQ(f.counter->counts[CountedInput::scroll], 2) << "no period marked yet";
  // Starts the first marked period. The three scrolls that follow share it and raise the count
  // from 2 to 3, whatever their axis or modifier.
  f.sink.outputPeriodEnded();
  f.sink.scroll(5, 0, Modifiers::none());
  f.sink.scroll(0, 3, Modifiers::none());
  f.sink.scroll(2, 0, Modifiers::cmd());
  f.sink.zoomKey(ZoomKey::zoomIn);
  f.sink.zoomKey(ZoomKey::zoomIn);
  EXPECT_EQ(f.counter->counts[CountedInput::scroll], 3);
  EXPECT_EQ(f.counter->counts[CountedInput::zoom], 2) << "zoom steps are each counted";
  f.sink.outputPeriodEnded();
  f.sink.scroll(0, 0, Modifiers::none());
  f.sink.outputPeriodEnded();
  f.sink.scroll(1, 0, Modifiers::none());
  EXPECT_EQ(f.counter->counts[CountedInput::scroll], 4);
  // Two scrolls before the first mark, three in the first period and one in the last make six. The
  // empty scroll posts nothing and does not raise the count.
  EXPECT_EQ(f.poster->wheels.size(), 6u) << "every scroll is still posted";
}

TEST(MacSinkTest, UnmodifiedScrollSendsOnlyTheAxesTheProbeAllows) {
  struct Case {
    const char* name;
    ScrollAxes answer;
    int64_t dy, dx;
    std::vector<std::string> posted;
  };
  // 5 px are 12 hi-res units; 3 px are 7 (and a fraction kept); both are mirrored.
  const Case cases[] = {
      {"neither axis", {false, false}, 5, 3, {}},
      {"vertical only", {true, false}, 5, 3, {"wheel -12 0 0 0"}},
      {"horizontal only", {false, true}, 5, 3, {"wheel 0 -7 0 0"}},
      {"both", {true, true}, 5, 3, {"wheel -12 -7 0 0"}},
      {"vertical only, no vertical amount", {true, false}, 0, 3, {}},
      {"horizontal only, no horizontal amount", {false, true}, 5, 0, {}},
      {"both, only horizontal amount", {true, true}, 0, 50, {"wheel 0 -120 0 -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SinkFixture f;
    f.probe->answer = c.answer;
    f.poster->pointer = PointerPosition{640, 400};
    // The amount for an axis the probe refuses is dropped, and if nothing is left no wheel is
    // posted. 50 px make 120 hi-res units, which is one notch.
    f.sink.scroll(c.dy, c.dx, Modifiers::none());
    EXPECT_EQ(f.poster->calls, c.posted);
    EXPECT_EQ(f.probe->asked, 1);
    EXPECT_EQ(f.probe->askedAt, (Point{640, 400}));
    // The scroll counts once even when the probe lets nothing through.
    EXPECT_EQ(f.counter->counts[CountedInput::scroll], 1);
  }
}

TEST(MacSinkTest, ProbeIsAskedAtTheOriginWhenThePointerIsUnknown) {
  SinkFixture f;
  f.sink.scroll(50, 0, Modifiers::none());
  EXPECT_EQ(f.probe->askedAt, (Point{0, 0}));
}

TEST(MacSinkTest, ModifiedScrollSkipsTheProbeAndHoldsControlAroundTheWheel) {
  for (Modifiers modifiers :
       {Modifiers::cmd(), Modifiers::ctrl(), Modifiers::cmd() | Modifiers::ctrl()}) {
    SCOPED_TRACE(modifiers.rawValue);
    SinkFixture f;
    // This answer would block both axes, so the posted wheel also shows that the probe has no say
    // here.
    f.probe->answer = {false, false};
    f.sink.scroll(50, 0, modifiers);
    EXPECT_EQ(f.probe->asked, 0);
    // Modified scrolls are not mirrored: 50 px give +120, where an unmodified scroll gives -120.
    // Command is sent as Control as well, and both modifiers together still press it once.
    EXPECT_EQ(f.poster->calls,
              (std::vector<std::string>{"key 29 down", "wheel 120 0 1 0", "key 29 up"}));
  }
}

TEST(MacSinkTest, HugeAmountsAreClampedAndCappedWithoutOverflow) {
  // One call gives at most 24 notches, so 1200 px or 2880 hi-res units. The smallest int64_t has
  // no positive counterpart, so mirroring it before limiting it would overflow.
  struct Case {
    int64_t dy;
    std::string posted;
  };
  const Case cases[] = {
      {3'000'000'000, "wheel -2880 0 -24 0"},
      {-3'000'000'000, "wheel 2880 0 24 0"},
      {std::numeric_limits<int64_t>::max(), "wheel -2880 0 -24 0"},
      {std::numeric_limits<int64_t>::min(), "wheel 2880 0 24 0"},
      {maxNotchesPerCall * pixelsPerNotch, "wheel -2880 0 -24 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    SinkFixture f;
    f.sink.scroll(c.dy, 0, Modifiers::none());
    EXPECT_EQ(f.poster->calls, (std::vector<std::string>{c.posted}));
  }
}

TEST(MacSinkTest, WheelKeepsFractionsWithTheirSignAcrossCalls) {
  // The five single pixels add up as 2.4, 2.8, 3.2, 2.6 and 3.0 with the fraction carried along,
  // which posts 2, 2, 3, 2 and 3. For 20 px the hi-res units gather as 48, 96 and 144: a notch
  // comes out at the third call and 24 stay behind.
  struct Case {
    const char* name;
    std::vector<int64_t> pixels;
    std::vector<std::string> posted;
  };
  const Case cases[] = {
      // 2.4 hi-res units per pixel: the fifths carry over.
      {"single pixels",
       {1, 1, 1, 1, 1},
       {"wheel -2 0 0 0", "wheel -2 0 0 0", "wheel -3 0 0 0", "wheel -2 0 0 0", "wheel -3 0 0 0"}},
      // A notch comes out once 120 hi-res units have gathered.
      {"notches gather",
       {20, 20, 20, 20, 20},
       {"wheel -48 0 0 0", "wheel -48 0 0 0", "wheel -48 0 -1 0", "wheel -48 0 0 0",
        "wheel -48 0 -1 0"}},
      {"negative amounts", {-30, -30}, {"wheel 72 0 0 0", "wheel 72 0 1 0"}},
      // Turning back spends what had gathered before a notch goes the other way.
      {"reversal", {40, -40, -40}, {"wheel -96 0 0 0", "wheel 96 0 0 0", "wheel 96 0 0 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One sink serves all the amounts of a case, because the remainder lives in it between calls.
    SinkFixture f;
    for (int64_t dy : c.pixels) {
      f.sink.scroll(dy, 0, Modifiers::none());
    }
    EXPECT_EQ(f.poster->calls, c.posted);
  }
}

TEST(MacSinkTest, GameKeysUseLayoutIndependentKeyCodes) {
  struct Case {
    GameKey key;
    uint16_t code;
  };
  const Case cases[] = {
      {GameKey::w, 17}, {GameKey::a, 30}, {GameKey::s, 31}, {GameKey::d, 32}, {GameKey::space, 57}};
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.key));
    SinkFixture f;
    f.sink.key(c.key, true);
    f.sink.key(c.key, false);
    std::string code = std::to_string(c.code);
    EXPECT_EQ(f.poster->calls,
              (std::vector<std::string>{"key " + code + " down", "key " + code + " up"}));
  }
}

TEST(MacSinkTest, ZoomKeysArePressedAndReleasedInsideControl) {
  struct Case {
    ZoomKey key;
    const char* code;
  };
  const Case cases[] = {{ZoomKey::zoomIn, "13"}, {ZoomKey::zoomOut, "12"}};
  for (const Case& c : cases) {
    SinkFixture f;
    f.sink.zoomKey(c.key);
    std::string code = c.code;
    // The zoom key goes down and up while Control is held. In another order an application could
    // take it for a plain key press.
    EXPECT_EQ(f.poster->calls, (std::vector<std::string>{"key 29 down", "key " + code + " down",
                                                         "key " + code + " up", "key 29 up"}));
  }
}

TEST(MacSinkTest, ButtonsMovesAndBoundsPassThrough) {
  SinkFixture f;
  f.poster->bounds = DisplayBounds{0, 0, 3199, 1079};
  f.poster->pointer = PointerPosition{12, 34};
  EXPECT_EQ(f.sink.screenBounds(), (ScreenBounds{0, 0, 3199, 1079}));
  EXPECT_EQ(f.sink.cursor(), (Point{12, 34}));
  f.sink.button(Button::right, true);
  f.sink.button(Button::right, false);
  // The position keeps its fraction, while the deltas are cut toward zero: 3.9 becomes 3 and -4.9
  // becomes -4.
  f.sink.move(15.5, 30, 3.9, -4.9, Button::left);
  // Deltas too large for 32 bits stop at the limits of the type and a NaN delta becomes 0. A move
  // to an infinite position posts nothing, which is why the last call has no line below.
  f.sink.move(1, 1, 1e300, -1e300, std::nullopt);
  f.sink.move(1, 1, std::numeric_limits<double>::quiet_NaN(), 2, std::nullopt);
  f.sink.move(std::numeric_limits<double>::infinity(), 1, 1, 1, std::nullopt);
  EXPECT_EQ(f.poster->calls,
            (std::vector<std::string>{"button right down", "button right up", "move 15.5 30 3 -4",
                                      "move 1 1 2147483647 -2147483648", "move 1 1 0 2"}));
}

TEST(MacSinkTest, UnknownBoundsAndCursorReadAsZero) {
  SinkFixture f;
  EXPECT_EQ(f.sink.screenBounds(), ScreenBounds{});
  EXPECT_EQ(f.sink.cursor(), Point{});
}

TEST(MacSinkTest, RotateFollowsItsPhasesAndPostsNothing) {
  SinkFixture f;
  f.sink.rotate(1.5, GesturePhase::began);
  EXPECT_TRUE(f.sink.isRotating());
  f.sink.rotate(2.0, GesturePhase::changed);
  EXPECT_TRUE(f.sink.isRotating());
  // Only the ended phase clears the state; the amount of 0 plays no visible part in this test.
  f.sink.rotate(0, GesturePhase::ended);
  EXPECT_FALSE(f.sink.isRotating());
  EXPECT_TRUE(f.poster->calls.empty());
}

TEST(MacSinkTest, WorksWithoutProbeOrCounter) {
  auto poster = std::make_shared<RecordingPoster>();
  MacSink sink(poster, nullptr, nullptr);
  // Without a probe an unmodified scroll is still posted, and without a counter the press goes out
  // uncounted.
  sink.scroll(50, 0, Modifiers::none());
  sink.button(Button::left, true);
  EXPECT_EQ(poster->calls, (std::vector<std::string>{"wheel -120 0 -1 0", "button left down"}));
}

// Holds tasks until the test runs them, so the test decides when the probe's lookup finishes.
class ManualQueue final : public TaskQueue {
 public:
  void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  std::vector<std::function<void()>> tasks;
};

TEST(MacSinkTest, ScrollsBothAxesUntilTheProbeHasAnsweredForThePointer) {
  auto accessibility = std::make_shared<ScriptedAccessibility>();
  ScriptedElement area;
  area.role = AccessibleRole::scrollArea;
  area.verticalBar = true;
  ScriptedElement window;
  window.role = AccessibleRole::window;
  // Under the pointer lies a plain element inside a scroll area with just a vertical bar, inside a
  // window.
  accessibility->chain = {ScriptedElement{}, area, window};
  auto queue = std::make_shared<ManualQueue>();
  // The clock stands still at 5.0, so no time passes between the two scrolls.
  auto target = std::make_shared<ScrollTarget>(accessibility, queue, [] { return 5.0; });
  auto poster = std::make_shared<RecordingPoster>();
  poster->pointer = PointerPosition{300, 200};
  MacSink sink(poster, target, nullptr);

  // No answer is known yet, so both axes go through and one lookup is queued rather than waited
  // for.
  sink.scroll(50, 50, Modifiers::none());
  ASSERT_EQ(queue->tasks.size(), 1u);
  queue->tasks.front()();
  // The lookup has now found the vertical bar, so the same scroll loses its horizontal part.
  sink.scroll(50, 50, Modifiers::none());
  EXPECT_EQ(poster->calls,
            (std::vector<std::string>{"wheel -120 -120 -1 -1", "wheel -120 0 -1 0"}));
}

}  // namespace
}  // namespace oskavel
