#include "platform/linux/SystemSleepWatcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace oskavel {

SystemSleepWatcher::SystemSleepWatcher(QDBusConnection systemBus, MakeClock makeClock)
    : logind_(systemBus),
      clock_(makeClock ? makeClock() : std::make_unique<SuspendClockWatcher>()) {
  logind_.onWake = [this] { woke(); };
  clock_->onWake = [this] { woke(); };
  if (!logind_.listening()) {
    logindRuns(false);
    return;
  }
  // Asked, not waited for: the main thread never waits on another process.
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  ask << QString::fromLatin1(LogindSleepWatcher::service);
  auto* call = new QDBusPendingCallWatcher(systemBus.asyncCall(ask), &context_);
  QObject::connect(call, &QDBusPendingCallWatcher::finished, &context_,
                   [this](QDBusPendingCallWatcher* finished) {
                     const QDBusPendingReply<bool> reply = *finished;
                     finished->deleteLater();
                     logindRuns(reply.isValid() && reply.value());
                   });
}

SystemSleepWatcher::~SystemSleepWatcher() = default;

void SystemSleepWatcher::logindRuns(bool runs) {
  answered_ = true;
  if (runs) {
    clock_.reset();  // logind tells every resume; the clock would only tell them again
  }
}

}  // namespace oskavel
