// One pass of the Settings window's live view with the chair moving (filters, pad and
// meter drawn at device pixel ratio 2; its ratio to the frame's budget of a
// millisecond), and one rebuild of the pad's heat map, as the main thread does them.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "settings/EdgeMeter.h"
#include "settings/EdgePad.h"
#include "settings/ScrollEdgePanel.h"

namespace {

using namespace oskavel;

QImage canvas(const QWidget& widget, double ratio) {
  QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  return image;
}

void LiveViewFrame(benchmark::State& state) {
  double now = 0;
  ScrollEdgePanel panel(EdgeValues{}, EdgeValues{}, 1.0, true, [&now] { return now; });
  double phase = 0;
  panel.readAxes = [&phase] {
    return AxisValues{{Axis::center, 12 * std::sin(phase)},
                      {Axis::pitch, 40 * std::sin(phase * 0.7)},
                      {Axis::yaw, 30 * std::cos(phase)}};
  };
  panel.show();
  QImage pad = canvas(panel.scrollPad(), 2);
  QImage meter = canvas(panel.yawMeter(), 2);
  // Two rounds of the motion first: the range seen has stopped growing, as it soon
  // does while a user sits and scrolls.
  for (int i = 0; i < 300; ++i) {
    phase += 0.05;
    now += 1.0 / 60;
    panel.livePass();
    panel.scrollPad().render(&pad);
  }
  for (auto _ : state) {
    phase += 0.05;
    now += 1.0 / 60;
    panel.livePass();
    panel.scrollPad().render(&pad);
    panel.yawMeter().render(&meter);
    benchmark::DoNotOptimize(pad.constBits());
  }
  state.counters["stillRedraws"] = panel.scrollPad().layerBuilds();
  // The frame's CPU time against its budget of a millisecond (goal: below 1).
  state.counters["ofTheMillisecond"] = benchmark::Counter(
      1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(LiveViewFrame)->Unit(benchmark::kMicrosecond);

// The map has one pixel per point at any scale. Arg: turn edges equal (1, the
// right half mirrors the left) or not (0).
void HeatMapRebuild(benchmark::State& state) {
  EdgePad pad;
  pad.resize(420, 260);
  if (state.range(0) == 0) {
    pad.model().left = 14;
  }
  int step = 0;
  for (auto _ : state) {
    // A drag changes the values on every step, so every step makes a new map.
    pad.model().rampTurn = 10 + (++step % 2);
    benchmark::DoNotOptimize(pad.heatMap().constBits());
  }
}
BENCHMARK(HeatMapRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One step of a drag at device pixel ratio 2: a new heat map, the pad's still part
// (the map scaled up among the curves and labels) drawn afresh, and the frame.
// Arg: turn edges equal (1) or not (0).
void DragStep(benchmark::State& state) {
  EdgePad pad;
  pad.resize(420, 260);
  if (state.range(0) == 0) {
    pad.model().left = 14;
  }
  QImage image = canvas(pad, 2);
  int step = 0;
  for (auto _ : state) {
    pad.model().rampTurn = 10 + (++step % 2);
    pad.render(&image);
  }
}
BENCHMARK(DragStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
