// Engine::handle and Engine::tick per mode against a sink that does nothing, and
// handle in its worst case (muted, with a full re-seat window scanned every frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/DemoScript.h"
#include "engine/core/Engine.h"

namespace oskavel {
namespace {

class NullSink : public InputSink {
 public:
  ScreenBounds screenBounds() override { return {0, 0, 1919, 1079}; }
  Point cursor() override { return {960, 540}; }
  void move(double, double, double, double, std::optional<Button>) override { ++calls; }
  void button(Button, bool) override { ++calls; }
  void scroll(int64_t, int64_t, Modifiers) override { ++calls; }
  void zoomKey(ZoomKey) override { ++calls; }
  void key(GameKey, bool) override { ++calls; }
  void rotate(double, GesturePhase) override { ++calls; }

  int64_t calls = 0;
};

const Mode benchModes[] = {Mode::scroll, Mode::mouse, Mode::wasd, Mode::off};

// One cycle of the demo at 100 frames a second.
const std::vector<OskavelFrame>& demoFrames() {
  static const std::vector<OskavelFrame> frames = [] {
    std::vector<OskavelFrame> result;
    for (int i = 0; double(i) * 0.01 < DemoScript::cycleLength(); ++i) {
      result.push_back({DemoScript::pose(double(i) * 0.01).angles, "demo"});
    }
    return result;
  }();
  return frames;
}

struct Rig {
  explicit Rig(Mode mode) : sink(std::make_shared<NullSink>()) {
    engine.sink = sink;
    engine.setMode(mode);
    for (int i = 0; i < 10; ++i) {
      engine.handle(demoFrames()[0]);
    }
  }
  Engine engine;
  std::shared_ptr<NullSink> sink;
};

void setModeLabel(benchmark::State& state, Mode mode) {
  state.SetLabel(std::string(rawValue(mode)));
}

// Frames of the whole demo, in order, as they come from the chair.
void BM_Handle(benchmark::State& state) {
  Mode mode = benchModes[state.range(0)];
  Rig rig(mode);
  const auto& frames = demoFrames();
  size_t i = 0;
  for (auto _ : state) {
    rig.engine.handle(frames[i]);
    i = i + 1 == frames.size() ? 0 : i + 1;
    benchmark::DoNotOptimize(rig.engine.values());
  }
  setModeLabel(state, mode);
}
BENCHMARK(BM_Handle)->DenseRange(0, 3);

// A tick with every output path of the mode busy: leaning forward past the scroll
// edge, swung past the rotate edge, knees open past the click and zoom values.
void BM_Tick(benchmark::State& state) {
  Mode mode = benchModes[state.range(0)];
  Rig rig(mode);
  for (double f = 0; f <= 1.0; f += 0.05) {  // ease in without a jump
    rig.engine.handle({{18 * f, 11.5 * f, 0, 18 * f, 35.5 * f, 0, 0}, "demo"});
  }
  for (auto _ : state) {
    rig.engine.tick(1.0 / 120);
  }
  benchmark::DoNotOptimize(rig.sink->calls);
  state.counters["sinkCallsPerTick"] =
      benchmark::Counter(double(rig.sink->calls), benchmark::Counter::kAvgIterations);
  setModeLabel(state, mode);
}
BENCHMARK(BM_Tick)->DenseRange(0, 3);

// What one chair frame and one output tick cost together over the demo.
void BM_HandleAndTick(benchmark::State& state) {
  Mode mode = benchModes[state.range(0)];
  Rig rig(mode);
  const auto& frames = demoFrames();
  size_t i = 0;
  for (auto _ : state) {
    rig.engine.handle(frames[i]);
    rig.engine.tick(1.0 / 120);
    i = i + 1 == frames.size() ? 0 : i + 1;
  }
  benchmark::DoNotOptimize(rig.sink->calls);
  setModeLabel(state, mode);
}
BENCHMARK(BM_HandleAndTick)->DenseRange(0, 3);

// Muted after a jump to a still pose too far away to re-seat: every frame appends
// to the full 150-frame window and scans all of it for a seat that never passes.
void BM_HandleMutedFullReseatWindow(benchmark::State& state) {
  Rig rig(Mode::scroll);
  auto far = [](int i) {
    double wobble = (i % 7) * 0.1;  // still enough to be scanned to the end
    return OskavelFrame{{30 + wobble, 0, 0, 0, 0, 0, 0}, "plain"};
  };
  for (int i = 0; i < 200; ++i) {
    rig.engine.handle(far(i));
  }
  if (!rig.engine.isMuted()) {
    state.SkipWithError("the engine is not muted");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    rig.engine.handle(far(i++));
    benchmark::DoNotOptimize(rig.engine.values());
  }
  if (!rig.engine.isMuted()) {
    state.SkipWithError("the engine re-seated or unmuted");
  }
}
BENCHMARK(BM_HandleMutedFullReseatWindow);

// Stand detection with its full window scanned: wasd mode, resting soon after a jump.
void BM_HandleFullStandWindow(benchmark::State& state) {
  Rig rig(Mode::wasd);
  Settings& settings = rig.engine.settings;
  settings.gameStandJumpWindow = std::numeric_limits<int64_t>::max();
  settings.gameStandAway = 1e9;  // rests, but never far enough to mute
  auto resting = [](int i) {
    return OskavelFrame{{12 + (i % 3) * 0.1, 0, 0, 0, 0, 0, 0}, "plain"};
  };
  rig.engine.handle(resting(0));  // the jump
  for (int i = 0; i < 150; ++i) {
    rig.engine.handle(resting(i));
  }
  int i = 0;
  for (auto _ : state) {
    rig.engine.handle(resting(i++));
    benchmark::DoNotOptimize(rig.engine.values());
  }
  if (rig.engine.isMuted()) {
    state.SkipWithError("stand detection muted");
  }
}
BENCHMARK(BM_HandleFullStandWindow);

}  // namespace
}  // namespace oskavel

BENCHMARK_MAIN();
