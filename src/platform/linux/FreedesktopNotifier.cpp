#include "platform/linux/FreedesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace oskavel {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// Short, so a hung notification daemon never stalls the main thread's callers.
constexpr int callTimeoutMs = 3000;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {
  bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
               SLOT(actionInvoked(uint, QString)));
  bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
               SLOT(notificationClosed(uint, uint)));
}

bool FreedesktopNotifier::serviceRunning() const {
  if (!bus_.isConnected() || !bus_.interface()) {
    return false;
  }
  auto registered = bus_.interface()->isServiceRegistered(service);
  // Activatable services start on the first call.
  if (registered.isValid() && registered.value()) {
    return true;
  }
  auto activatable = bus_.interface()->call(QStringLiteral("ListActivatableNames"));
  return activatable.type() == QDBusMessage::ReplyMessage && !activatable.arguments().isEmpty() &&
         activatable.arguments().front().toStringList().contains(service);
}

void FreedesktopNotifier::authorizationStatus(std::function<void(Authorization)> done) {
  done(serviceRunning() ? Authorization::authorized : Authorization::denied);
}

void FreedesktopNotifier::requestAuthorization(std::function<void(bool granted)> done) {
  done(serviceRunning());
}

void FreedesktopNotifier::add(const Notification& notification,
                              std::function<void(std::optional<std::string> error)> done) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
  call << QStringLiteral("Oskavel") << uint{0} << QString()
       << QString::fromStdString(notification.title) << QString::fromStdString(notification.body)
       << QStringList{QStringLiteral("default"), QStringLiteral("Open Oskavel")} << QVariantMap{}
       << int{-1};
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, callTimeoutMs), this);
  const std::string identifier = notification.identifier;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, identifier, done = std::move(done)] {
            QDBusPendingReply<uint> reply = *watcher;
            watcher->deleteLater();
            if (reply.isError()) {
              done(reply.error().message().toStdString());
              return;
            }
            shown_[reply.value()] = identifier;
            done(std::nullopt);
          });
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& action) {
  auto it = shown_.find(id);
  if (it == shown_.end() || action != QStringLiteral("default")) {
    return;
  }
  const std::string identifier = it->second;
  if (onClicked) {
    onClicked(identifier);
  }
}

void FreedesktopNotifier::notificationClosed(uint id, uint) {
  shown_.erase(id);
}

}  // namespace oskavel
