/*
 * Queues work on the application object's event loop, with a chosen fallback while that object
 * does not exist.
 */
#include "platform/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace oskavel {

MainQueue qtMainQueue(WithoutApplication without) {
  return [without](std::function<void()> work) {
    if (auto* app = QCoreApplication::instance()) {
      // A queued call waits for the event loop even when posted from the application's own thread.
      QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    } else if (without == WithoutApplication::runAtOnce) {
      work();
    }
  };
}

}  // namespace oskavel
