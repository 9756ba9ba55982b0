// End-to-end timing of the device controller: the chair emulator writes frames into a
// pseudo-terminal at 100 a second, the controller reads, decodes and drives the engine,
// and a timestamping sink sees the output. Prints the latency from a frame's write to
// the sink call it causes, the period error of the output loop's 120 Hz passes beside
// a bare 120 Hz clock_nanosleep loop run at the same time (at the pass's start, and at
// its pointer move, whose passes the frame passes in between may leave without one),
// and the controller's CPU time and wake-ups per second while streaming and while no
// chair is connected.
//
// Usage: bench_controller_latency [seconds per phase, default 10]
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/link/PeriodicDeadline.h"
#include "chair/link/WakeFlag.h"
#include "engine/core/Engine.h"
#include "support/chair/ChairEmulator.h"
#include "support/chair/ChairPty.h"
#include "support/common/TempDir.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

constexpr double outputPeriod = 1.0 / 120.0;
constexpr double framePeriod = 0.01;

// Time of every key and pointer call, and of the start of every 120 Hz output pass;
// the pointer never reaches a screen edge.
class TimingSink : public InputSink {
 public:
  ScreenBounds screenBounds() override { return {0, 0, 100000, 100000}; }
  Point cursor() override { return {50000, 50000}; }
  // On the output thread, before each pass.
  void passStarts(bool onSchedule) {
    scheduledPass_ = onSchedule;
    if (onSchedule) {
      std::lock_guard hold(mutex_);
      passes_.push_back(monotonicSeconds());
    }
  }
  void move(double, double, double, double, std::optional<Button>) override {
    if (!scheduledPass_) {
      return;
    }
    std::lock_guard hold(mutex_);
    moves_.push_back(monotonicSeconds());
  }
  void button(Button, bool) override {}
  void scroll(int64_t, int64_t, Modifiers) override {}
  void zoomKey(ZoomKey) override {}
  void key(GameKey key, bool down) override {
    if (key != GameKey::w) {
      return;
    }
    std::lock_guard hold(mutex_);
    (down ? downs_ : ups_).push_back(monotonicSeconds());
  }
  void rotate(double, GesturePhase) override {}

  // Moves made by the 120 Hz passes.
  std::vector<double> moves() {
    std::lock_guard hold(mutex_);
    return moves_;
  }
  std::vector<double> passes() {
    std::lock_guard hold(mutex_);
    return passes_;
  }
  std::vector<double> downs() {
    std::lock_guard hold(mutex_);
    return downs_;
  }
  std::vector<double> ups() {
    std::lock_guard hold(mutex_);
    return ups_;
  }
  void clear() {
    std::lock_guard hold(mutex_);
    moves_.clear();
    passes_.clear();
    downs_.clear();
    ups_.clear();
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> scheduledPass_ = true;
  std::vector<double> moves_, passes_, downs_, ups_;
};

// The chair's side: one frame every 10 ms, its pose set by the current phase.
class Chair {
 public:
  enum class Phase { still, wasd, mouse };

  Chair() : emulator_(config()), pty_(emulator_) {}
  ~Chair() { stop(); }

  const std::string& path() const { return pty_.path(); }
  void setPhase(Phase phase) { phase_ = phase; }
  void start() {
    thread_ = std::thread([this] { run(); });
  }
  void stop() {
    running_ = false;
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  // Write times of the frames that cross the W key's press and release edges.
  std::vector<double> presses() {
    std::lock_guard hold(mutex_);
    return presses_;
  }
  std::vector<double> releases() {
    std::lock_guard hold(mutex_);
    return releases_;
  }

 private:
  static ChairEmulator::Config config() {
    ChairEmulator::Config config;
    config.format = "plain";
    config.frameRate = 1.0 / framePeriod;
    return config;
  }

  // Both shells' pitch for the WASD phase: around the forward edge (30 degrees for
  // the pair) and its release (70 %), in steps no jump detector minds. Eleven frames,
  // so that the crossings fall on every phase of the output loop's 8.3 ms (a cycle of
  // ten would meet it at the same phase each time).
  static constexpr int cycle = 11;
  static constexpr double wasdCycle[cycle] = {14, 16, 16, 16, 14, 12, 10, 10, 12, 14, 14};

  void run() {
    ::pthread_setname_np(::pthread_self(), "bench-chair");
    PeriodicDeadline deadline(framePeriod);
    std::array<double, 7> pose{};
    int64_t frame = 0;
    int64_t inPhase = 0;
    Phase last = Phase::still;
    while (running_) {
      deadline.sleepUntilNext();
      Phase phase = phase_;
      if (phase != last) {
        inPhase = 0;
        last = phase;
      }
      std::array<double, 7> target{};
      bool press = false, release = false;
      if (phase == Phase::wasd) {
        int64_t k = inPhase % cycle;
        target = {wasdCycle[k], 0, 0, wasdCycle[k], 0, 0, 0};
        press = inPhase >= cycle && k == 1;
        release = inPhase >= cycle && k == 6;
      } else if (phase == Phase::mouse) {
        target = {0, 12, 0, 0, 12, 0, 0};
      }
      // Ease toward the target by at most 2 degrees a frame.
      for (size_t i = 0; i < pose.size(); ++i) {
        pose[i] += std::clamp(target[i] - pose[i], -2.0, 2.0);
      }
      emulator_.setPose(pose);
      double written = monotonicSeconds();
      pty_.pump(static_cast<double>(frame) * framePeriod);
      if (press || release) {
        std::lock_guard hold(mutex_);
        (press ? presses_ : releases_).push_back(written);
      }
      ++frame;
      ++inPhase;
    }
  }

  ChairEmulator emulator_;
  ChairPty pty_;
  std::atomic<Phase> phase_ = Phase::still;
  std::atomic<bool> running_ = true;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<double> presses_, releases_;
};

// Seconds on the CPU and wake-ups (context switches, voluntary or not) of the
// controller's own threads, from the kernel's accounting.
struct ThreadCost {
  double cpu = 0;
  double wakeups = 0;
};

ThreadCost controllerCost() {
  ThreadCost total;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("oskavel", 0) != 0) {
      continue;
    }
    std::ifstream schedstat(task.path() / "schedstat");
    double ns = 0;
    schedstat >> ns;
    total.cpu += ns / 1e9;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        total.wakeups += std::atof(line.substr(line.find(':') + 1).c_str());
      }
    }
  }
  return total;
}

// The cost per second of the controller's threads over `seconds` from now.
ThreadCost costOver(double seconds) {
  ThreadCost before = controllerCost();
  double start = monotonicSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  ThreadCost after = controllerCost();
  double elapsed = monotonicSeconds() - start;
  return {(after.cpu - before.cpu) / elapsed, (after.wakeups - before.wakeups) / elapsed};
}

struct Percentiles {
  double p50 = NAN, p99 = NAN;
  size_t n = 0;
};

Percentiles percentiles(std::vector<double> values) {
  Percentiles result;
  result.n = values.size();
  if (values.empty()) {
    return result;
  }
  std::sort(values.begin(), values.end());
  auto at = [&](double q) {
    return values[std::min(values.size() - 1, static_cast<size_t>(q * (values.size() - 1) + 0.5))];
  };
  result.p50 = at(0.50);
  result.p99 = at(0.99);
  return result;
}

// For each sink event, the time since the latest crossing frame written before it.
std::vector<double> latencies(const std::vector<double>& writes,
                              const std::vector<double>& events) {
  std::vector<double> result;
  for (double event : events) {
    auto after = std::upper_bound(writes.begin(), writes.end(), event);
    if (after == writes.begin()) {
      continue;
    }
    double latency = event - *(after - 1);
    if (latency < 0.1) {
      result.push_back(latency);
    }
  }
  return result;
}

// How far each gap between two times is from a whole number of periods (at least
// one): a pass that made no move leaves a gap of two.
std::vector<double> periodErrors(const std::vector<double>& times) {
  std::vector<double> errors;
  for (size_t i = 1; i < times.size(); ++i) {
    double gap = times[i] - times[i - 1];
    double periods = std::max(1.0, std::round(gap / outputPeriod));
    errors.push_back(std::fabs(gap - periods * outputPeriod));
  }
  return errors;
}

void waitFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int run(double seconds) {
  TempDir dir;
  MemoryDefaults defaults;
  KeyStore keyStore(dir.path());
  Engine engine;
  auto sink = std::make_shared<TimingSink>();
  engine.sink = sink;
  engine.setMode(Mode::wasd);

  auto chair = std::make_unique<Chair>();
  auto port = dir.path() / "ttyACM0";
  std::filesystem::create_symlink(chair->path(), port);
  chair->start();

  OskavelControllerOptions options;
  options.serialCandidates = [port] { return std::vector<std::string>{port.string()}; };
  options.deviceFolder = dir.path();
  options.gameBridgePort = 0;
  options.demo = false;
  options.onOutputPass = [sink](bool onSchedule) { sink->passStarts(onSchedule); };
  OskavelController controller(engine, keyStore, defaults, options);
  controller.start();

  // Linked and neutral pose taken.
  for (int i = 0; i < 500 && controller.status().kind != OskavelController::Status::Kind::running;
       ++i) {
    waitFor(0.01);
  }
  if (controller.status().kind != OskavelController::Status::Kind::running) {
    std::fprintf(stderr, "the controller did not find the emulated chair\n");
    return 1;
  }
  waitFor(1.0);

  // Streaming, WASD: latency from the crossing frame's write to the key call.
  sink->clear();
  chair->setPhase(Chair::Phase::wasd);
  ThreadCost streaming = costOver(seconds);
  auto press = latencies(chair->presses(), sink->downs());
  auto release = latencies(chair->releases(), sink->ups());
  std::vector<double> all = press;
  all.insert(all.end(), release.begin(), release.end());
  size_t crossings = chair->presses().size() + chair->releases().size();

  // Streaming, Mouse: the 120 Hz passes' starts and pointer moves give the loop's
  // period. Two bare loops run beside it: one on clock_nanosleep, one sleeping on a
  // wake flag as the output loop does (never raised), which tells the wait's own
  // cost from the pass's.
  controller.withEngine([](Engine& e) { e.setMode(Mode::mouse); });
  chair->setPhase(Chair::Phase::mouse);
  waitFor(1.0);
  sink->clear();
  std::vector<double> bare, bareOnFlag;
  std::atomic<bool> bareRunning = true;
  std::thread bareLoop([&] {
    PeriodicDeadline deadline(outputPeriod);
    while (bareRunning) {
      deadline.sleepUntilNext();
      bare.push_back(monotonicSeconds());
    }
  });
  std::thread bareFlagLoop([&] {
    WakeFlag never;
    PeriodicDeadline deadline(outputPeriod);
    while (bareRunning) {
      deadline.sleepUntilNext(never);
      bareOnFlag.push_back(monotonicSeconds());
    }
  });
  waitFor(seconds);
  bareRunning = false;
  bareLoop.join();
  bareFlagLoop.join();
  auto loopErrors = percentiles(periodErrors(sink->moves()));
  auto passErrors = percentiles(periodErrors(sink->passes()));
  auto bareErrors = percentiles(periodErrors(bare));
  auto bareFlagErrors = percentiles(periodErrors(bareOnFlag));

  // No chair: the cable pulled and no Wi-Fi chair.
  chair.reset();
  std::filesystem::remove(port);
  waitFor(3.0);
  ThreadCost idle = costOver(seconds);
  controller.stop();

  auto lat = percentiles(all);
  std::printf("frame write -> sink call latency: p50 %.2f ms, p99 %.2f ms (%zu of %zu crossings)\n",
              lat.p50 * 1e3, lat.p99 * 1e3, lat.n, crossings);
  std::printf("output period (1/120 s = %.3f ms)\n", outputPeriod * 1e3);
  std::printf(
      "  period error, 120 Hz passes at their start: p50 %.1f us, p99 %.1f us (%zu passes)\n",
      passErrors.p50 * 1e6, passErrors.p99 * 1e6, passErrors.n);
  std::printf("  period error, 120 Hz passes at their move: p50 %.1f us, p99 %.1f us (%zu moves)\n",
              loopErrors.p50 * 1e6, loopErrors.p99 * 1e6, loopErrors.n);
  std::printf("  period error, bare clock_nanosleep loop: p50 %.1f us, p99 %.1f us (%zu passes)\n",
              bareErrors.p50 * 1e6, bareErrors.p99 * 1e6, bareErrors.n);
  std::printf("  period error, bare loop on a wake flag: p50 %.1f us, p99 %.1f us (%zu passes)\n",
              bareFlagErrors.p50 * 1e6, bareFlagErrors.p99 * 1e6, bareFlagErrors.n);
  std::printf("controller CPU: streaming %.2f ms/s (%.2f %%), no chair %.3f ms/s (%.3f %%)\n",
              streaming.cpu * 1e3, streaming.cpu * 100, idle.cpu * 1e3, idle.cpu * 100);
  std::printf("controller wake-ups: streaming %.1f/s, no chair %.1f/s\n", streaming.wakeups,
              idle.wakeups);
  return 0;
}

}  // namespace
}  // namespace oskavel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (!(seconds > 0)) {
    seconds = 10.0;
  }
  return oskavel::run(seconds);
}
