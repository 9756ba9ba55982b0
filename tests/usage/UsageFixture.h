#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "support/common/TempDir.h"
#include "support/platform/MemoryDefaults.h"
#include "support/platform/RecordingNotifier.h"
#include "support/qt/SpinUntil.h"
#include "usage/Usage.h"

namespace oskavel::test {

// A controller stand-in whose next figures the test sets.
class ScriptedUsageSource : public UsageSource {
 public:
  // Hands the figures over once: after a call the next ones are empty until the test sets them
  // again.
  UsageFigures takeUsage() override {
    ++takes;
    UsageFigures figures = next;
    next = {};
    return figures;
  }
  std::string stepEstimatorID() override { return "legTravel-1"; }

  UsageFigures next;
  int takes = 0;
};

// A usage service on a temporary data directory, a set clock (UTC calendar) and a
// recording notifier.
class UsageFixture : public ::testing::Test {
 protected:
  using Date = Usage::Date;

  // 2026-12-21 12:00:00 UTC.
  static Date noon() { return Date{std::chrono::seconds(1797854400)}; }

  std::unique_ptr<Usage> make(bool withNotifier = true) {
    log = std::make_shared<UsageLog>(dir.path() / "usage.json", Calendar::withOffset(0));
    Usage::Environment environment;
    environment.now = [this] { return now; };
    environment.systemUptime = [this] { return uptime; };
    environment.launchedAtLogin = atLogin;
    environment.hour = [this](Date) { return hour; };
    if (withNotifier) {
      environment.notifier = notifier;
    }
    environment.networkFingerprint = [this] { return fingerprint; };
    environment.showNotificationHelp = [this] { ++helpShown; };
    environment.launchRecordDelay = std::chrono::milliseconds(0);
    environment.heartbeat = std::chrono::hours(1);  // the tests tick by hand
    environment.inBackground = [this](std::function<void()> job) {
      background.push_back(std::move(job));
    };
    return std::make_unique<Usage>(log, defaults, dir.path(), environment);
  }

  void advance(double seconds) {
    // Whatever is finer than the clock's tick is cut off.
    now += std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
  }

  TempDir dir;
  MemoryDefaults defaults;
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  std::shared_ptr<UsageLog> log;
  std::shared_ptr<ScriptedUsageSource> source = std::make_shared<ScriptedUsageSource>();
  Date now = noon();
  std::optional<double> uptime = 3600;
  bool atLogin = false;
  int hour = 12;
  // What the service handed off the main thread, not yet run: the test runs it.
  std::vector<std::function<void()>> background;
  std::optional<std::string> fingerprint = "net-home";
  int helpShown = 0;
};

}  // namespace oskavel::test
