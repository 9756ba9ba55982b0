#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/DemoScript.h"
#include "engine/core/Engine.h"
#include "engine/desktop/MacSink.h"
#include "platform/fake/RecordingPoster.h"

namespace oskavel {
namespace {

class BothAxes final : public ScrollProbe {
 public:
  ScrollAxes scrollable(Point) override { return {true, true}; }
};

// The wheel motions posted while the demo shows the step, played at 100 frames and
// ticks a second through the engine and the sink.
std::vector<WheelMotion> wheelsDuring(std::string_view step, bool reverseScroll) {
  Settings settings;
  settings.reverseScroll = reverseScroll;
  Engine engine(settings);
  auto poster = std::make_shared<RecordingPoster>();
  poster->bounds = DisplayBounds{0, 0, 1919, 1079};
  poster->pointer = PointerPosition{960, 540};
  auto sink = std::make_shared<MacSink>(poster, std::make_shared<BothAxes>(), nullptr);
  engine.sink = sink;
  std::vector<WheelMotion> during;
  for (int i = 0; i < static_cast<int>(DemoScript::cycleLength() * 100); ++i) {
    DemoScript::ScriptPose pose = DemoScript::pose(i * 0.01);
    OskavelFrame frame;
    frame.v = pose.angles;
    frame.format = "demo";
    engine.handle(frame);
    size_t before = poster->wheels.size();
    engine.tick(0.01);
    if (pose.step == step) {
      during.insert(during.end(), poster->wheels.begin() + static_cast<std::ptrdiff_t>(before),
                    poster->wheels.end());
    }
  }
  return during;
}

TEST(MacSinkDemoTest, DemoLeansMoveTheContentAsOnTheMac) {
  struct Case {
    const char* step;
    bool reverseScroll;
    int sign;  // of the vertical wheel: positive moves the content down
  };
  // The application's default is reverseScroll on: leaning forward moves the
  // content down, which on Linux is the wheel turned away from the user.
  const Case cases[] = {
      {"Leaning forward (scroll down)", true, 1},
      {"Leaning back (scroll up)", true, -1},
      {"Leaning forward (scroll down)", false, -1},
      {"Leaning back (scroll up)", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.reverseScroll ? ", reversed" : ""));
    std::vector<WheelMotion> wheels = wheelsDuring(c.step, c.reverseScroll);
    ASSERT_FALSE(wheels.empty());
    int notches = 0;
    for (const WheelMotion& wheel : wheels) {
      EXPECT_EQ(wheel.verticalHiRes > 0 ? 1 : -1, c.sign);
      EXPECT_EQ(wheel.horizontalHiRes, 0);
      notches += wheel.verticalNotches;
    }
    EXPECT_GT(notches * c.sign, 0);
  }
}

}  // namespace
}  // namespace oskavel
