#pragma once

#include <QDBusConnection>
#include <QObject>
#include <memory>

#include "platform/SleepWatcher.h"

namespace oskavel {

// Wakes as systemd-logind announces them on the system bus: its manager's signal
// PrepareForSleep(false) follows every resume. Without logind nothing is reported.
class LogindSleepWatcher final : public SleepWatcher {
 public:
  static constexpr const char* service = "org.freedesktop.login1";
  static constexpr const char* path = "/org/freedesktop/login1";
  static constexpr const char* interface = "org.freedesktop.login1.Manager";
  static constexpr const char* member = "PrepareForSleep";

  // Must be made on the main thread: the signal is delivered to the thread it is
  // made on.
  explicit LogindSleepWatcher(QDBusConnection connection = QDBusConnection::systemBus());
  ~LogindSleepWatcher() override;

  // Whether the signal could be subscribed to.
  bool listening() const { return listening_; }

 private:
  QDBusConnection connection_;
  std::unique_ptr<QObject> receiver_;
  bool listening_ = false;
};

}  // namespace oskavel
