#include "platform/CryptoThreadState.h"

#include <openssl/crypto.h>

#include <QThread>

namespace oskavel {

void releaseCryptoStateOnFinish(QThread& thread) {
  // Direct: `finished` is emitted on the finishing thread, before the wait returns.
  QObject::connect(
      &thread, &QThread::finished, &thread, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
}

}  // namespace oskavel
