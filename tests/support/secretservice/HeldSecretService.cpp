/*
 * Queues D-Bus method calls and replays them later on a second bus connection. `start()` moves the
 * object to its own thread, where `handleMessage()` queues or forwards a call, `release()` drains
 * the queue and `pass()` relays the answer. The queue, the released flag and the real connection
 * are left to that thread, so they carry no lock.
 */
#include "support/secretservice/HeldSecretService.h"

#include <QDBusPendingCallWatcher>
#include <utility>

namespace oskavel {

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString realConnection = QStringLiteral("held-secret-service-real");

}  // namespace

HeldSecretService::HeldSecretService(const std::string& address, const std::string& realAddress)
    : FakeDBusService(address, QStringLiteral("held-secret-service"), secretsName,
                      QStringLiteral("/org/freedesktop/secrets"), QDBusConnection::SubPath),
      realAddress_(QString::fromStdString(realAddress)) {}

HeldSecretService::~HeldSecretService() {
  // A blocking call to a thread that never started would wait forever, hence the check.
  if (thread_.isRunning()) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          stop();
          waiting_.clear();
          real_ = QDBusConnection(QString());
          QDBusConnection::disconnectFromBus(realConnection);
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
}

bool HeldSecretService::start() {
  moveToThread(&thread_);
  thread_.start();
  bool serving = false;
  QMetaObject::invokeMethod(
      this,
      [this, &serving] {
        real_ = QDBusConnection::connectToBus(realAddress_, realConnection);
        // `serve()` is not tried when the real bus cannot be reached. The blocking call keeps
        // `serving` alive for the lambda.
        serving = real_.isConnected() && serve();
      },
      Qt::BlockingQueuedConnection);
  return serving;
}

void HeldSecretService::release() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        released_ = true;
        // The exchange leaves the queue empty, so a second `release()` forwards nothing twice.
        for (const QDBusMessage& message : std::exchange(waiting_, {})) {
          pass(message);
        }
      },
      Qt::BlockingQueuedConnection);
}

bool HeldSecretService::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (message.type() != QDBusMessage::MethodCallMessage) {
    return false;
  }
  // Keeps Qt from answering when this method returns; `pass()` sends the reply later.
  message.setDelayedReply(true);
  if (released_) {
    pass(message);
  } else {
    waiting_.push_back(message);
    ++held_;
  }
  return true;
}

void HeldSecretService::pass(const QDBusMessage& message) {
  QDBusMessage call = QDBusMessage::createMethodCall(secretsName, message.path(),
                                                     message.interface(), message.member());
  call.setArguments(message.arguments());
  auto* watcher = new QDBusPendingCallWatcher(real_.asyncCall(call), this);
  // Captures the original message, because the reply must match its sender and serial, not those
  // of the forwarded call.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message, watcher] {
    watcher->deleteLater();
    const QDBusMessage answer = watcher->reply();
    connection().send(answer.type() == QDBusMessage::ErrorMessage
                          ? message.createErrorReply(answer.errorName(), answer.errorMessage())
                          : message.createReply(answer.arguments()));
  });
}

}  // namespace oskavel
