#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "platform/NotificationBus.h"

namespace oskavel {

// Notifications as D-Bus signals on the session bus. A name's last dot separates the
// interface from the member ("ch.oskavel.simulator.ping" is member "ping" of interface
// "ch.oskavel.simulator"); the user information is the signal's one a{sv} argument.
// Signals are sent from `path` and received from any path and any sender.
class DBusNotificationBus final : public NotificationBus {
 public:
  explicit DBusNotificationBus(QDBusConnection connection,
                               QString path = QStringLiteral("/ch/oskavel/simulator"));
  ~DBusNotificationBus() override;

  // Must be called on the main thread: deliveries come to the thread it is called on.
  void observe(const std::string& name, Handler handler) override;
  void post(const std::string& name, const NotificationInfo& info) override;

  // Splits a notification name at its last dot; false when it has none.
  static bool split(const std::string& name, QString* interface, QString* member);

 private:
  QDBusConnection connection_;
  QString path_;
  std::vector<std::unique_ptr<QObject>> receivers_;
};

}  // namespace oskavel
