#include "platform/QueueThread.h"

#include <openssl/crypto.h>

#include <QCoreApplication>
#include <QEvent>

namespace oskavel {

QueueThread::QueueThread(const QString& name) {
  // Linux keeps the first 15 characters as the thread's name.
  setObjectName(name);
}

void QueueThread::run() {
  exec();
  endThreadState();
}

void QueueThread::endThreadState() {
  // Qt deletes them after run() has returned: one that uses OpenSSL then would make
  // this thread's state anew.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  OPENSSL_thread_stop();
}

}  // namespace oskavel
