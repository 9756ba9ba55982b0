/*
 * Queues work on the application object's thread through Qt; work posted while no application
 * object exists is dropped.
 */
#include "activity/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace oskavel {

MainQueue qtMainQueue() {
  return [](std::function<void()> work) {
    if (auto* app = QCoreApplication::instance()) {
      // Queued even when posted from that same thread, so work never runs inside the posting call.
      QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
  };
}

}  // namespace oskavel
