#include "app/HubAppActivity.h"

#include <chrono>

#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/SyncServer.h"

namespace oskavel {

void HubAppActivity::record(const ActivityFigures& figures) {
  const double seconds = std::chrono::duration<double>(figures.now.time_since_epoch()).count();
  const int64_t before = hub_.log().seq();
  hub_.record(figures.connected, figures.active, figures.game, figures.steps, figures.meters,
              figures.serial, figures.estimator, Date{seconds});
  // What the chair's use added shows in an open Activity view; an idle heartbeat adds
  // nothing and tells nobody.
  if (hub_.log().seq() != before) {
    if (SyncServer* server = hub_.syncServer(); server && server->onChange) {
      server->onChange();
    }
  }
}

double HubAppActivity::stride() {
  return hub_.stride();
}

double HubAppActivity::travelScale() {
  return hub_.travelScale();
}

void HubAppActivity::setOnStride(std::function<void(double)> onStride) {
  hub_.onStride = std::move(onStride);
}

void HubAppActivity::setOnTravelScale(std::function<void(double)> onTravelScale) {
  hub_.onTravelScale = std::move(onTravelScale);
}

void HubAppActivity::setOnSyncChange(std::function<void()> onChange) {
  if (SyncServer* server = hub_.syncServer()) {
    server->onChange = std::move(onChange);
  }
}

void HubAppActivity::applyCalibration(double rawMeters, double seconds) {
  hub_.applyCalibration(rawMeters, seconds);
  // An open Activity view shows the new scale.
  if (SyncServer* server = hub_.syncServer(); server && server->onChange) {
    server->onChange();
  }
}

}  // namespace oskavel
