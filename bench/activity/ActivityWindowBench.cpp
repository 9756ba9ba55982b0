// The Activity window over 400 days of realistic use (three sessions a day, eight hours
// in all, every minute with movement and steps): opening it, and one reload with its
// repaint, on the main thread. Run from a release build.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "RealisticSessions.h"
#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/window/ActivityModel.h"
#include "activity/window/ActivityWindow.h"
#include "chair/protocol/StepEstimator.h"
#include "support/platform/MemoryDefaults.h"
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
      : hub(log, announcer, defaults, {StepEstimators::calibrationCadence},
            [](std::function<void()> work) { work(); }) {
    const double first = std::floor(Date::now().secondsSince1970 / 86400 - days) * 86400;
    for (ChairSession& session : realisticSessions(days, first)) {
      log.insert(std::move(session));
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
