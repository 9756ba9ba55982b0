#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <functional>

#include "platform/MotionPreference.h"
#include "platform/linux/PortalMotionValues.h"

namespace oskavel {

// Reduce motion from the desktop's settings portal (org.freedesktop.portal.Settings
// on the session bus): read once without waiting, then followed as it changes.
// Until the portal has answered, and where none runs, motion stays on.
class PortalMotionPreference : public QObject, public MotionPreference {
  Q_OBJECT

 public:
  explicit PortalMotionPreference(QDBusConnection bus = QDBusConnection::sessionBus());

  bool reduceMotion() const override { return values_.reduceMotion(); }

  // Told when the first read has ended (answered or not), and after each change the
  // portal announces of a setting read here; on the main thread.
  std::function<void()> onChange;

 private Q_SLOTS:
  void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  QDBusConnection bus_;
  PortalMotionValues values_;
};

}  // namespace oskavel
