#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/desktop/DemoThroughSink.h"
#include "support/platform/RecordingPoster.h"

namespace oskavel {
namespace {

// The sum of the wheel motions posted while each demo step was shown.
std::map<std::string, WheelMotion> wheelByStep(const Settings& settings) {
  auto poster = std::make_shared<RecordingPoster>();
  poster->bounds = DisplayBounds{0, 0, 1919, 1079};
  poster->pointer = PointerPosition{960, 540};
  auto sink = std::make_shared<MacSink>(poster, std::make_shared<test::BothAxes>(), nullptr);
  std::map<std::string, WheelMotion> byStep;
  size_t seen = 0;
  test::playDemo(settings, sink, [&](std::string_view step) {
    WheelMotion& sum = byStep[std::string(step)];
    for (; seen < poster->wheels.size(); ++seen) {
      const WheelMotion& wheel = poster->wheels[seen];
      sum.verticalHiRes += wheel.verticalHiRes;
      sum.horizontalHiRes += wheel.horizontalHiRes;
      sum.verticalNotches += wheel.verticalNotches;
      sum.horizontalNotches += wheel.horizontalNotches;
    }
  });
  return byStep;
}

int sign(int32_t value) {
  return (value > 0) - (value < 0);
}

// The wheel as uinput reports it (REL_WHEEL positive away from the user, toward the
// start of the document; REL_HWHEEL positive to the right): the demo's words hold.
TEST(MacSinkDemoTest, DemoStepsScrollTheWayTheirTextsSay) {
  struct Case {
    const char* step;
    bool reverseScroll;
    int vertical;    // sign of REL_WHEEL
    int horizontal;  // sign of REL_HWHEEL
  };
  const Case cases[] = {
      {"Leaning forward (scroll down)", true, -1, 0},
      {"Leaning back (scroll up)", true, 1, 0},
      {"Turning the seat right (scroll sideways)", true, 0, 1},
      {"Turning the seat left (scroll sideways)", true, 0, -1},
      {"Leaning forward (scroll down)", false, 1, 0},
      {"Leaning back (scroll up)", false, -1, 0},
      {"Turning the seat right (scroll sideways)", false, 0, -1},
      {"Turning the seat left (scroll sideways)", false, 0, 1},
      {"Tilting just short of the edge (nothing happens)", true, 0, 0},
  };
  std::map<bool, std::map<std::string, WheelMotion>> played;
  for (bool reverse : {true, false}) {
    played[reverse] = wheelByStep(test::demoSettings(reverse));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.reverseScroll ? ", reversed" : ", not reversed"));
    const WheelMotion& wheel = played[c.reverseScroll][c.step];
    EXPECT_EQ(sign(wheel.verticalHiRes), c.vertical);
    EXPECT_EQ(sign(wheel.verticalNotches), c.vertical);
    EXPECT_EQ(sign(wheel.horizontalHiRes), c.horizontal);
    EXPECT_EQ(sign(wheel.horizontalNotches), c.horizontal);
  }
}

}  // namespace
}  // namespace oskavel
