#include "app/ServiceWiring.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/AppActivity.h"
#include "app/AppChair.h"
#include "app/AppDelegate.h"
#include "usage/Usage.h"

namespace oskavel {

void ServiceWiring::heartbeat(Usage& usage, AppActivity& activity) {
  usage.recordActivity = [&activity](const ActivityFigures& figures) { activity.record(figures); };
}

void ServiceWiring::stepEstimation(AppActivity& activity, const std::shared_ptr<AppChair>& chair) {
  chair->setStrideLength(activity.stride());
  chair->setTravelScale(activity.travelScale());
  std::weak_ptr<AppChair> weak = chair;
  activity.setOnTravelScale([weak](double scale) {
    if (auto controller = weak.lock()) {
      controller->setTravelScale(scale);
    }
  });
  activity.setOnStride([weak](double meters) {
    if (auto controller = weak.lock()) {
      controller->setStrideLength(meters);
    }
  });
  chair->setOnCalibrated([&activity](double rawMeters, double seconds) {
    activity.applyCalibration(rawMeters, seconds);
  });
}

void ServiceWiring::delegate(AppDelegate& delegate, AppChair& chair, Usage* usage,
                             AppActivity* activity) {
  const QPointer<AppDelegate> self(&delegate);
  chair.setOnChange([self] {
    // From the controller's threads: only schedule the refresh, never wait for it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
          if (self) {
            self->timerFired();
          }
        },
        Qt::QueuedConnection);
  });
  if (usage) {
    usage->onReminderClicked = [self] {
      if (self) {
        self->reopen();
      }
    };
  }
  if (activity) {
    // The phones' changes reach the Activity window, open or closed, once it exists.
    activity->setOnSyncChange([self] {
      if (self) {
        self->refreshActivity();
      }
    });
  }
}

}  // namespace oskavel
