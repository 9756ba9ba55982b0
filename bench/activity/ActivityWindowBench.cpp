// The Activity window over 400 days of realistic use (three sessions a day, eight hours
// in all, every minute with movement and steps): opening it, and one reload with its
// repaint, on the main thread. Run from a release build.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <random>

#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/window/ActivityModel.h"
#include "activity/window/ActivityWindow.h"
#include "chair/protocol/StepEstimator.h"
#include "platform/fake/MemoryDefaults.h"
#include "usage/UsageLog.h"

namespace oskavel {
namespace {

constexpr int days = 400;

class IdleAnnouncer : public SyncAnnouncer {
 public:
  void start() override {}
  void stop() override {}
  void announce(int64_t) override {}
  void announceState(bool) override {}
};

// Two paired phones, one of them connected; pairing closed.
class StillPhones : public PhonePairing {
 public:
  std::vector<PairedDevice> devices() const override {
    return {{"phone-1", "iPhone", std::string(64, 'a'), Date::now() - 86400, Date::now() - 60},
            {"phone-2", "iPhone", std::string(64, 'b'), Date::now() - 86400, std::nullopt}};
  }
  bool isListening() const override { return true; }
  std::optional<OpenCode> pairingCode() const override { return std::nullopt; }
  std::set<std::string> connectedDeviceIDs() const override { return {"phone-1"}; }
  void openPairing() override {}
  void closePairing() override {}
  void forget(const std::string&) override {}
};

struct Sources {
  Sources()
      : hub(log, announcer, defaults,
            {StepEstimators::defaultStride, StepEstimators::defaultScale,
             StepEstimators::calibrationCadence},
            [](std::function<void()> work) { work(); }) {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> share(0.2, 0.9);
    std::uniform_int_distribution<int> stepsInMinute(0, 90);
    const int sessionMinutes[] = {180, 150, 150};
    const double sessionOffsets[] = {8 * 3600, 13 * 3600, 16.5 * 3600};
    const double first = std::floor(Date::now().secondsSince1970 / 86400 - days) * 86400;
    for (int day = 0; day < days; ++day) {
      for (int s = 0; s < 3; ++s) {
        const double start = first + day * 86400.0 + sessionOffsets[s];
        ChairSession session;
        session.id = "0b5e8c7a-2f4d-4c1e-9a3b-" + std::to_string(100000000000 + day * 3 + s);
        session.serial = "OSK-4F21A9";
        session.start = Date{start};
        session.end = Date{start + sessionMinutes[s] * 60.0 - 3.7};
        session.estimator = "leg-travel/3";
        for (int m = 0; m < sessionMinutes[s]; ++m) {
          ChairMinute minute(static_cast<int64_t>(start / 60) + m);
          minute.connected = 60;
          minute.active = std::round(60 * share(random) * 10) / 10;
          minute.game = m % 7 == 0 ? 12.5 : 0;
          minute.steps = stepsInMinute(random);
          minute.meters = minute.steps * 0.7 + 0.013;
          minute.rev = 6;
          session.minutes.push_back(minute);
        }
        log.insert(std::move(session));
      }
    }
    for (int back = 0; back < 60; ++back) {
      usage.addTime(600, 400, 60, std::string("OSK-4F21A9"),
                    std::chrono::system_clock::now() - std::chrono::hours(24 * back));
    }
  }

  ActivityModel::Sources sources() {
    ActivityModel::Sources s;
    s.activity = &hub;
    s.phones = &phones;
    s.usage = &usage;
    return s;
  }

  SessionLog log{std::nullopt};
  IdleAnnouncer announcer;
  MemoryDefaults defaults;
  Activity hub;
  UsageLog usage{std::nullopt};
  StillPhones phones;
};

Sources& shared() {
  static Sources sources;
  return sources;
}

// Building the window, showing it and drawing it once.
void BM_OpenWindow(benchmark::State& state) {
  Sources& sources = shared();
  for (auto _ : state) {
    auto window = std::make_unique<ActivityWindow>(sources.sources(), ActivityWindow::Options{});
    window->present();
    window->repaint();
    state.PauseTiming();
    window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

// One reload of the open window (every source read again) and the repaint it causes.
void BM_ReloadAndRepaint(benchmark::State& state) {
  Sources& sources = shared();
  ActivityWindow window(sources.sources(), ActivityWindow::Options{});
  window.present();
  QApplication::processEvents();
  for (auto _ : state) {
    window.refresh();
    window.repaint();
  }
  window.close();
}
BENCHMARK(BM_ReloadAndRepaint)->Unit(benchmark::kMillisecond);

// The reload alone: what the 5 s timer and every sync change cost the main thread.
void BM_ModelReload(benchmark::State& state) {
  ActivityModel model(shared().sources());
  for (auto _ : state) {
    model.reload();
  }
}
BENCHMARK(BM_ModelReload)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace oskavel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
