#pragma once

#include <QDBusConnection>
#include <QObject>
#include <map>

#include "platform/Notifier.h"

namespace oskavel {

// Notifications through org.freedesktop.Notifications on the session bus. There is
// no permission to ask for on Linux: a running notification service means
// authorized, none means notifications are not available (reported as denied).
// A click is the notification's default action; only clicks on notifications this
// object showed are reported.
class FreedesktopNotifier : public QObject, public Notifier {
  Q_OBJECT

 public:
  explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

  void authorizationStatus(std::function<void(Authorization)> done) override;
  void requestAuthorization(std::function<void(bool granted)> done) override;
  void add(const Notification& notification,
           std::function<void(std::optional<std::string> error)> done) override;

 private Q_SLOTS:
  void actionInvoked(uint id, const QString& action);
  void notificationClosed(uint id, uint reason);

 private:
  bool serviceRunning() const;

  QDBusConnection bus_;
  std::map<uint, std::string> shown_;  // server id -> our identifier
};

}  // namespace oskavel
