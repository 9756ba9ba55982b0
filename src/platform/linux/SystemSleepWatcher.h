#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>

#include "platform/SleepWatcher.h"
#include "platform/linux/LogindSleepWatcher.h"
#include "platform/linux/SuspendClockWatcher.h"

namespace oskavel {

// Wakes as the system tells them: from logind where it runs, otherwise from the
// suspend clock. Whether logind runs is asked on the bus without waiting for the
// answer; the clock polls until the answer says it does, and then stops, so a
// desktop with logind has no timer for sleeps at all. Main thread.
class SystemSleepWatcher final : public SleepWatcher {
 public:
  using MakeClock = std::function<std::unique_ptr<SuspendClockWatcher>()>;

  explicit SystemSleepWatcher(QDBusConnection systemBus = QDBusConnection::systemBus(),
                              MakeClock makeClock = {});
  ~SystemSleepWatcher() override;

  // The suspend clock still polls (logind is not known to run).
  bool pollingClock() const { return clock_ != nullptr; }
  // The bus has answered whether logind runs (or there is no bus to ask).
  bool answered() const { return answered_; }

 private:
  void logindRuns(bool runs);

  LogindSleepWatcher logind_;
  std::unique_ptr<SuspendClockWatcher> clock_;
  QObject context_;
  bool answered_ = false;
};

}  // namespace oskavel
