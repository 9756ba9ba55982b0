#include "platform/linux/StatusNotifierWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace oskavel {

namespace {

const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString path = QStringLiteral("/StatusNotifierWatcher");
const QString interface = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int callTimeoutMs = 5000;

}  // namespace

StatusNotifierWatch::StatusNotifierWatch(QDBusConnection bus) : bus_(std::move(bus)) {
  if (!bus_.isConnected()) {
    answered_ = true;  // nobody to ask
    return;
  }
  watcher_ = new QDBusServiceWatcher(
      service, bus_,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
      this);
  connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { hostsChanged(); });
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
    ++asked_;  // an answer still on its way is from the watcher that went
    answer(false);
  });
  bus_.connect(service, path, interface, QStringLiteral("StatusNotifierHostRegistered"), this,
               SLOT(hostsChanged()));
  bus_.connect(service, path, interface, QStringLiteral("StatusNotifierHostUnregistered"), this,
               SLOT(hostsChanged()));
  hostsChanged();
}

StatusNotifierWatch::~StatusNotifierWatch() = default;

void StatusNotifierWatch::hostsChanged() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << interface << QStringLiteral("IsStatusNotifierHostRegistered");
  const unsigned question = ++asked_;
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, callTimeoutMs), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, question] {
    QDBusPendingReply<QDBusVariant> reply = *pending;
    pending->deleteLater();
    if (question != asked_) {
      return;
    }
    answer(!reply.isError() && reply.value().variant().toBool());
  });
}

void StatusNotifierWatch::answer(bool registered) {
  const bool first = !answered_;
  answered_ = true;
  if (registered == hostRegistered_ && !first) {
    return;
  }
  hostRegistered_ = registered;
  if (onChange) {
    onChange();
  }
}

}  // namespace oskavel
