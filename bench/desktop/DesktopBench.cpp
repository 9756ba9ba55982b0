// Posting costs: XTest under a private Xvfb, the uinput event stream without the
// kernel, and MacSink::scroll when the scroll probe answers from its cache.
#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/desktop/MacSink.h"
#include "engine/desktop/ScrollTarget.h"
#include "platform/linux/UinputPoster.h"
#include "platform/linux/XTestPoster.h"
#include "support/platform/ScriptedAccessibility.h"
#include "support/xvfb/XvfbServer.h"
#include "usage/UsageLog.h"

#include <X11/Xlib.h>

namespace oskavel {
namespace {

XvfbServer& server() {
  static XvfbServer instance;
  return instance;
}

std::unique_ptr<XTestPoster> xtest() {
  if (!server().running()) {
    return nullptr;
  }
  return XTestPoster::open(X11Screen::open(server().display()));
}

void BM_XTestMove(benchmark::State& state) {
  auto poster = xtest();
  if (!poster) {
    state.SkipWithError("no Xvfb");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    poster->movePointer(100 + (i++ & 255), 200, 1, 0);
  }
}
BENCHMARK(BM_XTestMove);

void BM_XTestKeyPressAndRelease(benchmark::State& state) {
  auto poster = xtest();
  if (!poster) {
    state.SkipWithError("no Xvfb");
    return;
  }
  for (auto _ : state) {
    poster->key(KEY_W, true);
    poster->key(KEY_W, false);
  }
}
BENCHMARK(BM_XTestKeyPressAndRelease);

void BM_XTestWheelNotch(benchmark::State& state) {
  auto poster = xtest();
  if (!poster) {
    state.SkipWithError("no Xvfb");
    return;
  }
  bool up = true;
  for (auto _ : state) {
    poster->wheel({0, 0, up ? 1 : -1, 0});
    up = !up;
  }
}
BENCHMARK(BM_XTestWheelNotch);

// The same with a round trip, so the server has handled the event when it returns.
void BM_XTestMoveWithRoundTrip(benchmark::State& state) {
  auto screen = server().running() ? X11Screen::open(server().display()) : nullptr;
  Display* display = screen ? screen->display() : nullptr;
  auto poster = XTestPoster::open(std::move(screen));
  if (!poster) {
    state.SkipWithError("no Xvfb");
    return;
  }
  // The poster owns the connection; its display pointer stays valid while it lives.
  int i = 0;
  for (auto _ : state) {
    poster->movePointer(100 + (i++ & 255), 200, 1, 0);
    XSync(display, False);
  }
}
BENCHMARK(BM_XTestMoveWithRoundTrip);

class DiscardingWriter final : public UinputWriter {
 public:
  void write(uint16_t type, uint16_t code, int32_t value) override {
    benchmark::DoNotOptimize(type + code + value);
  }
};

void BM_UinputWheelReport(benchmark::State& state) {
  UinputPoster poster(std::make_unique<DiscardingWriter>(), nullptr, {0, 0, 1919, 1079});
  for (auto _ : state) {
    poster.wheel({24, -12, 0, 0});
  }
}
BENCHMARK(BM_UinputWheelReport);

class LogCounter final : public UsageCounter {
 public:
  void count(CountedInput) override { log.count(UsageLog::Count::scroll); }
  UsageLog log{std::nullopt};
};

// Answers a fixed pointer and drops every event, so only the sink's own work counts.
class QuietPoster final : public EventPoster {
 public:
  const char* backendName() const override { return "quiet"; }
  bool canPost() const override { return true; }
  std::optional<DisplayBounds> screenBounds() override { return DisplayBounds{0, 0, 1919, 1079}; }
  std::optional<PointerPosition> cursor() override { return PointerPosition{500, 500}; }
  void movePointer(double, double, int32_t, int32_t) override {}
  void button(PointerButton, bool) override {}
  void wheel(const WheelMotion& motion) override { benchmark::DoNotOptimize(motion); }
  void key(uint16_t, bool) override {}
};

// An unmodified scroll at a point the probe has answered for: one count into a
// usage log, one cache hit, the wheel arithmetic.
void scrollOnCacheHit(benchmark::State& state, std::shared_ptr<UsageCounter> counter) {
  auto accessibility = std::make_shared<ScriptedAccessibility>();
  ScriptedElement area{AccessibleRole::scrollArea, true, false, {}, 4242};
  ScriptedElement window{AccessibleRole::window, false, false, {}, 4242};
  accessibility->chain = {ScriptedElement{}, area, window};
  // A clock that stands still keeps the answer fresh for the whole run.
  auto target = std::make_shared<ScrollTarget>(accessibility, nullptr, [] { return 1.0; });
  while (target->scrollable({500, 500}) != ScrollAxes{true, false}) {
  }
  MacSink sink(std::make_shared<QuietPoster>(), target, std::move(counter));
  for (auto _ : state) {
    sink.scroll(12, 0, Modifiers::none());
  }
}

void BM_MacSinkScrollCacheHit(benchmark::State& state) {
  scrollOnCacheHit(state, std::make_shared<LogCounter>());
}
BENCHMARK(BM_MacSinkScrollCacheHit);

// The same without the usage count, to show the count's share.
void BM_MacSinkScrollCacheHitUncounted(benchmark::State& state) {
  scrollOnCacheHit(state, nullptr);
}
BENCHMARK(BM_MacSinkScrollCacheHitUncounted);

// What the output thread pays per counted event.
void BM_UsageLogCount(benchmark::State& state) {
  UsageLog log(std::nullopt);
  for (auto _ : state) {
    log.count(UsageLog::Count::scroll);
  }
}
BENCHMARK(BM_UsageLogCount);

// Sharing off for 400 days: 400 day records, 400 history entries, 50 networks.
void fillYear(UsageLog& log) {
  auto day = std::chrono::system_clock::now();
  for (int i = 0; i < 400; ++i) {
    auto when = day - std::chrono::hours(24 * i);
    log.addTime(3600, 1800, 600, "AB12", when);
    log.seeNetwork("network-" + std::to_string(i % 50), 300, true, when);
    log.count(UsageLog::Count::click, when);
  }
}

// The longest a count can wait for a save: the snapshot taken under the lock.
void BM_UsageLogSnapshotOf400Days(benchmark::State& state) {
  UsageLog log(std::nullopt);
  fillYear(log);
  for (auto _ : state) {
    benchmark::DoNotOptimize(log.stored());
  }
}
BENCHMARK(BM_UsageLogSnapshotOf400Days)->Unit(benchmark::kMicrosecond);

// The whole save of such a log: snapshot, encoding, atomic write with fsync.
void BM_UsageLogSaveOf400Days(benchmark::State& state) {
  auto folder = std::filesystem::temp_directory_path() /
                ("oskavel-bench-usage-" + std::to_string(::getpid()));
  {
    UsageLog log(folder / "usage.json");
    fillYear(log);
    for (auto _ : state) {
      log.save();
    }
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UsageLogSaveOf400Days)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace oskavel

BENCHMARK_MAIN();
