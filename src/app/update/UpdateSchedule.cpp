/*
 * Runs one callback from three triggers: a single shot after start, a repeating timer and a
 * delayed timer armed by wakes. All end in silentUpdateCheck, whose recorded time decides whether
 * a later wake is worth a check.
 */
#include "app/update/UpdateSchedule.h"

#include <QPointer>
#include <QTimer>

#include "platform/SleepWatcher.h"

namespace oskavel {

UpdateSchedule::UpdateSchedule(std::function<void()> silentCheck,
                               std::vector<SleepWatcher*> watchers, Times times,
                               std::function<Clock::time_point()> now)
    : silentCheck_(std::move(silentCheck)),
      watchers_(std::move(watchers)),
      times_(times),
      now_(now ? std::move(now) : [] { return Clock::now(); }) {}

UpdateSchedule::~UpdateSchedule() {
  // The watchers are not owned and must outlive this object, since their callbacks are cleared
  // here.
  for (auto* watcher : watchers_) {
    watcher->onWake = nullptr;
  }
}

void UpdateSchedule::start() {
  QTimer::singleShot(times_.first, this, [this] { silentUpdateCheck(); });

  // Coarse: a few minutes either way do not matter for an hourly check.
  hourly_ = new QTimer(this);
  hourly_->setTimerType(Qt::VeryCoarseTimer);
  hourly_->setInterval(times_.interval);
  connect(hourly_, &QTimer::timeout, this, [this] { silentUpdateCheck(); });
  hourly_->start();

  wakeCheck_ = new QTimer(this);
  wakeCheck_->setSingleShot(true);
  wakeCheck_->setInterval(times_.afterWake);
  connect(wakeCheck_, &QTimer::timeout, this, [this] { silentUpdateCheck(); });
  for (auto* watcher : watchers_) {
    watcher->onWake = [self = QPointer<UpdateSchedule>(this)] {
      if (self) {
        self->updateCheckAfterWake();
      }
    };
  }
}

void UpdateSchedule::silentUpdateCheck() {
  // Noted before the callback runs, so a check that fails still counts as the last one.
  lastUpdateCheck_ = now_();
  if (silentCheck_) {
    silentCheck_();
  }
}

bool UpdateSchedule::wakeCheckPending() const {
  return wakeCheck_ && wakeCheck_->isActive();
}

void UpdateSchedule::updateCheckAfterWake() {
  if (!wakeCheck_ || wakeCheck_->isActive()) {
    return;
  }
  // The minimum means no check yet; subtracting it would overflow. With the default gap, a check
  // 50 minutes old ends here, one 60 minutes old goes on.
  if (lastUpdateCheck_ != Clock::time_point::min() && now_() - lastUpdateCheck_ < times_.wakeGap) {
    return;
  }
  wakeCheck_->start();
}

}  // namespace oskavel
