#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/DemoScript.h"
#include "engine/core/Engine.h"
#include "engine/desktop/MacSink.h"

namespace oskavel::test {

// A probe that lets every scroll through on both axes.
class BothAxes final : public ScrollProbe {
 public:
  ScrollAxes scrollable(Point) override { return {true, true}; }
};

// The engine's settings as the application makes them from its preferences:
// reverse scrolling as given, zoom by scrolling when asked for.
inline Settings demoSettings(bool reverseScroll, bool zoomWithScroll = false) {
  Settings settings;
  settings.reverseScroll = reverseScroll;
  settings.zoomEnabled = zoomWithScroll;
  settings.zoomWithScroll = zoomWithScroll;
  return settings;
}

// Plays one cycle of the demo at 100 frames and ticks a second through an engine
// with `settings` and the sink; `afterTick` is told the step the demo showed during
// each tick.
inline void playDemo(const Settings& settings, const std::shared_ptr<MacSink>& sink,
                     const std::function<void(std::string_view step)>& afterTick) {
  Engine engine(settings);
  engine.sink = sink;
  for (int i = 0; i < static_cast<int>(DemoScript::cycleLength() * 100); ++i) {
    DemoScript::ScriptPose pose = DemoScript::pose(i * 0.01);
    OskavelFrame frame;
    frame.v = pose.angles;
    frame.format = "demo";
    engine.handle(frame);
    engine.tick(0.01);
    afterTick(pose.step);
  }
}

}  // namespace oskavel::test
