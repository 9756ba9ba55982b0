#include "platform/linux/PortalMotionPreference.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

namespace oskavel {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
// A portal that does not answer this soon leaves motion on.
constexpr int callTimeoutMs = 5000;

using Namespaces = QMap<QString, QVariantMap>;

}  // namespace

PortalMotionPreference::PortalMotionPreference(QDBusConnection bus) : bus_(std::move(bus)) {
  if (!bus_.isConnected()) {
    return;
  }
  qDBusRegisterMetaType<Namespaces>();
  // The slot's argument type must be known before the signal can be connected to it.
  qRegisterMetaType<QDBusVariant>();
  bus_.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
               SLOT(settingChanged(QString, QString, QDBusVariant)));
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ReadAll"));
  call << QStringList{QString::fromLatin1(PortalMotionValues::appearance),
                      QString::fromLatin1(PortalMotionValues::gnome),
                      QString::fromLatin1(PortalMotionValues::kde)};
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, callTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    QDBusPendingReply<Namespaces> reply = *watcher;
    watcher->deleteLater();
    const Namespaces read = reply.isError() ? Namespaces() : reply.value();
    for (auto space = read.begin(); space != read.end(); ++space) {
      for (auto setting = space->begin(); setting != space->end(); ++setting) {
        values_.apply(space.key(), setting.key(), setting.value());
      }
    }
    if (onChange) {
      onChange();
    }
  });
}

void PortalMotionPreference::settingChanged(const QString& nameSpace, const QString& key,
                                            const QDBusVariant& value) {
  if (values_.apply(nameSpace, key, value.variant()) && onChange) {
    onChange();
  }
}

}  // namespace oskavel
