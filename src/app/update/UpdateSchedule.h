#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <vector>

class QTimer;

namespace oskavel {

class SleepWatcher;

// How long the update schedule waits.
struct UpdateScheduleTimes {
  std::chrono::milliseconds first{3000};
  std::chrono::milliseconds interval{3600 * 1000};
  std::chrono::milliseconds afterWake{10000};
  // A wake starts a check only when the last one started at least this long ago.
  std::chrono::seconds wakeGap{3600};
};

// When the silent update check runs: a few seconds after start, every hour, and after
// the computer wakes when the last check is an hour old. Main thread.
class UpdateSchedule : public QObject {
 public:
  using Clock = std::chrono::system_clock;

  using Times = UpdateScheduleTimes;

  // `silentCheck` runs each check; every watcher's wakes are followed.
  UpdateSchedule(std::function<void()> silentCheck, std::vector<SleepWatcher*> watchers,
                 Times times = {}, std::function<Clock::time_point()> now = {});
  ~UpdateSchedule() override;

  void start();

  // Notes the time, then checks.
  void silentUpdateCheck();
  // After a wake: one check a little later when the last is old enough; a second wake
  // (two watchers see the same one) before it runs adds none.
  void updateCheckAfterWake();

  Clock::time_point lastUpdateCheck() const { return lastUpdateCheck_; }
  // Whether a wake's check is waiting to run.
  bool wakeCheckPending() const;

 private:
  std::function<void()> silentCheck_;
  std::vector<SleepWatcher*> watchers_;
  Times times_;
  std::function<Clock::time_point()> now_;
  QTimer* hourly_ = nullptr;
  QTimer* wakeCheck_ = nullptr;
  Clock::time_point lastUpdateCheck_ = Clock::time_point::min();
};

}  // namespace oskavel
