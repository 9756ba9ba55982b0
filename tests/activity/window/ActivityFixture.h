#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "activity/Activity.h"
#include "activity/PhonePairing.h"
#include "activity/SessionLog.h"
#include "activity/window/ActivityChair.h"
#include "activity/window/ActivityModel.h"
#include "base/Calendar.h"
#include "chair/protocol/StepEstimator.h"
#include "support/platform/MemoryDefaults.h"
#include "usage/UsageLog.h"

namespace oskavel::test {

// Wednesday 5 March 2025, 15:00 UTC; the tests run with TZ=UTC.
constexpr double now0 = 1741186800;
constexpr double day = 86400;
constexpr double todayStart = 1741132800;

// Whether the widget shows once its window does.
inline bool shown(const QWidget* widget) {
  return widget->isVisibleTo(widget->window());
}

// The phone sync server as the window sees it, with its state set by the test.
class FakePhones : public PhonePairing {
 public:
  explicit FakePhones(std::function<Date()> clock) : clock_(std::move(clock)) {}

  std::vector<PairedDevice> devices() const override { return paired; }
  bool isListening() const override { return listening; }
  std::optional<OpenCode> pairingCode() const override {
    if (code && code->expires > clock_()) {
      return code;
    }
    return std::nullopt;
  }
  std::set<std::string> connectedDeviceIDs() const override { return online; }
  void openPairing() override {
    calls.push_back("openPairing");
    code = OpenCode{nextCode, clock_() + 300};
  }
  void closePairing() override {
    calls.push_back("closePairing");
    code.reset();
  }
  void forget(const std::string& deviceID) override {
    calls.push_back("forget " + deviceID);
    std::erase_if(paired, [&](const PairedDevice& d) { return d.id == deviceID; });
    online.erase(deviceID);
  }

  std::vector<PairedDevice> paired;
  std::set<std::string> online;
  std::optional<OpenCode> code;
  std::string nextCode = "042917";
  bool listening = true;
  std::vector<std::string> calls;

 private:
  std::function<Date()> clock_;
};

// The controller's calibration window on the test's clock; the test plays the
// controller's report when the minute is over.
class FakeChair : public ActivityChair {
 public:
  explicit FakeChair(std::function<Date()> clock) : clock_(std::move(clock)) {}

  std::optional<Calibration> calibration() override {
    if (!end) {
      return std::nullopt;
    }
    return Calibration{std::max(0.0, *end - clock_()), rawMeters};
  }
  bool isRunning() override { return running; }
  void startCalibration() override {
    calls.push_back("startCalibration");
    end = clock_() + 60;
    rawMeters = 0;
  }
  void cancelCalibration() override {
    calls.push_back("cancelCalibration");
    end.reset();
  }

  bool running = false;
  std::optional<Date> end;
  double rawMeters = 0;
  std::vector<std::string> calls;

 private:
  std::function<Date()> clock_;
};

class SilentAnnouncer : public SyncAnnouncer {
 public:
  void start() override {}
  void stop() override {}
  void announce(int64_t) override {}
  void announceState(bool) override {}
};

// A session of `minutes` whole minutes from `start`, each with the same figures.
inline ChairSession session(double start, int minutes, double activePerMinute,
                            int64_t stepsPerMinute = 0, double metersPerMinute = 0,
                            double gamePerMinute = 0) {
  static int serial = 0;
  ChairSession s;
  s.id = "00000000-0000-4000-8000-" + std::to_string(100000000000 + ++serial);
  s.serial = "OSK-4F21A9";
  s.start = Date{start};
  s.end = Date{start + std::max(0, minutes - 1) * 60.0 + 50};
  s.estimator = "leg-travel/3";
  for (int m = 0; m < minutes; ++m) {
    ChairMinute minute(static_cast<int64_t>(start / 60) + m);
    minute.connected = 60;
    minute.active = activePerMinute;
    minute.game = gamePerMinute;
    minute.steps = stepsPerMinute;
    if (stepsPerMinute > 0 || metersPerMinute > 0) {
      minute.meters = metersPerMinute;
      minute.rev = 1;
    }
    s.minutes.push_back(minute);
  }
  return s;
}

// The window's sources over real parts where they are cheap (the session log, the
// hub, the usage log) and fakes for the sync server and the controller.
struct ActivityFixture {
  ActivityFixture()
      : hub(log, announcer, defaults, {StepEstimators::calibrationCadence},
            [](std::function<void()> work) { work(); }) {}

  ActivityModel::Sources sources(bool withChair = true, bool withUsage = true) {
    ActivityModel::Sources s;
    s.activity = &hub;
    s.phones = &phones;
    s.chair = withChair ? &chair : nullptr;
    s.usage = withUsage ? &usage : nullptr;
    s.clock = clock;
    s.calendar = calendar.get();
    return s;
  }

  // Usage minutes for the day `daysAgo` before today (at noon).
  void usageMinutes(int daysAgo, double activeMinutes, double gameMinutes) {
    using namespace std::chrono;
    const double at = todayStart - daysAgo * day + 12 * 3600;
    usage.addTime(60, activeMinutes * 60, gameMinutes * 60, std::nullopt,
                  UsageLog::Date(duration_cast<system_clock::duration>(duration<double>(at))));
  }

  double offset = 0;  // seconds after now0
  std::function<Date()> clock = [this] { return Date{now0 + offset}; };
  std::unique_ptr<Calendar> calendar = Calendar::withOffset(0);
  SessionLog log{std::nullopt};
  SilentAnnouncer announcer;
  MemoryDefaults defaults;
  Activity hub;
  UsageLog usage{std::nullopt, Calendar::withOffset(0)};
  FakePhones phones{clock};
  FakeChair chair{clock};
};

}  // namespace oskavel::test
