// What the usage log is told of scrolling must not depend on the chair's frame rate:
// the same steady lean, through 120 Hz passes alone and through 120 Hz passes with a
// pass right after every frame (50 or 100 frames a second, their times jittered),
// counts the same scrolls, although the second schedule splits them into more calls.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HandDrivenController.h"
#include "engine/desktop/MacSink.h"
#include "support/platform/RecordingPoster.h"

namespace oskavel {
namespace {

constexpr double outputPeriod = 1.0 / 120.0;

class EveryAxis final : public ScrollProbe {
 public:
  ScrollAxes scrollable(Point) override { return {true, true}; }
};

class Tally final : public UsageCounter {
 public:
  void count(CountedInput kind) override { ++counts[kind]; }
  std::map<CountedInput, int64_t> counts;
};

// A controller driven by hand into the application's sink, counting into a tally.
class Rig : public HandDrivenController {
 public:
  explicit Rig(Mode mode) {
    outputInto(std::make_shared<MacSink>(poster, std::make_shared<EveryAxis>(), tally));
    engine.setMode(mode);
    poster->bounds = DisplayBounds{-1e9, -1e9, 1e9, 1e9};
    poster->pointer = PointerPosition{0, 0};
    start();
  }

  int64_t wheelCalls() const {
    return std::count_if(poster->calls.begin(), poster->calls.end(),
                         [](const std::string& call) { return call.rfind("wheel", 0) == 0; });
  }

  std::shared_ptr<RecordingPoster> poster = std::make_shared<RecordingPoster>();
  std::shared_ptr<Tally> tally = std::make_shared<Tally>();
};

struct Case {
  const char* name;
  Mode mode;
  std::array<double, 7> lean;  // eased into from the neutral pose, then held
  double framesPerSecond;
  // Seconds either way around each frame's time: less than would put two frames into
  // one 120 Hz period.
  double jitter;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class OutputCounts : public ::testing::TestWithParam<Case> {};

TEST_P(OutputCounts, ScrollsCountAsThe120HzPassesAloneWouldCountThem) {
  const Case& c = GetParam();
  Rig steady(c.mode);
  Rig prompt(c.mode);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-c.jitter, c.jitter);
  const double seconds = 20;
  const auto passes = static_cast<int64_t>(seconds / outputPeriod);
  std::array<double, 7> pose{};
  int64_t frame = 1;
  double frameAt = 1 / c.framesPerSecond + jitter(random);
  // Both end on a 120 Hz pass: a frame after the last one would be counted by the
  // prompt schedule alone.
  for (int64_t pass = 1; pass <= passes; ++pass) {
    const double passAt = static_cast<double>(pass) * outputPeriod;
    for (; frameAt < passAt;
         frameAt = static_cast<double>(++frame) / c.framesPerSecond + jitter(random)) {
      // A second of the neutral pose, then the lean in steps no jump detector minds.
      if (frameAt > 1) {
        for (size_t i = 0; i < pose.size(); ++i) {
          pose[i] += std::clamp(c.lean[i] - pose[i], -1.0, 1.0);
        }
      }
      steady.frame(frameAt, pose);
      prompt.frame(frameAt, pose);
      prompt.pass(frameAt, false);
    }
    steady.pass(passAt, true);
    prompt.pass(passAt, true);
  }
  const int64_t counted = steady.tally->counts[CountedInput::scroll];
  EXPECT_GT(counted, 0) << "the lean scrolled nothing";
  EXPECT_EQ(prompt.tally->counts[CountedInput::scroll], counted);
  EXPECT_GE(prompt.wheelCalls(), steady.wheelCalls());
}

INSTANTIATE_TEST_SUITE_P(
    FrameRates, OutputCounts,
    ::testing::Values(
        Case{"BriskScrollAt100", Mode::scroll, {20, 0, 0, 20, 0, 0, 0}, 100, 0.0008},
        Case{"BriskScrollAt50", Mode::scroll, {20, 0, 0, 20, 0, 0, 0}, 50, 0.003},
        Case{"SlowScrollAt100", Mode::scroll, {15.2, 0, 0, 15.2, 0, 0, 0}, 100, 0.0008},
        Case{"MouseModeScrollAt100", Mode::mouse, {12, 0, 0, -12, 0, 0, 0}, 100, 0.0008},
        Case{"MouseModeScrollAt50", Mode::mouse, {12, 0, 0, -12, 0, 0, 0}, 50, 0.003}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace oskavel
