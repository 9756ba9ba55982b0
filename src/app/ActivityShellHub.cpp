/*
 * Passes the application shell's calls on to the activity hub, turning clock times into the hub's
 * Date and callbacks into its fields. The sync callback lives on the hub's sync server, which may
 * be absent.
 */
#include "app/ActivityShellHub.h"

#include <chrono>

#include "activity/Activity.h"
#include "activity/SyncServer.h"

namespace oskavel {

void ActivityShellHub::record(const ActivityFigures& figures) {
  // Seconds since the clock's epoch, with fractions kept.
  const double seconds = std::chrono::duration<double>(figures.now.time_since_epoch()).count();
  hub_.record(figures.connected, figures.active, figures.game, figures.steps, figures.meters,
              figures.serial, figures.estimator, Date{seconds});
}

double ActivityShellHub::stride() {
  return hub_.stride();
}

double ActivityShellHub::travelScale() {
  return hub_.travelScale();
}

void ActivityShellHub::setOnStride(std::function<void(double)> onStride) {
  hub_.onStride = std::move(onStride);
}

void ActivityShellHub::setOnTravelScale(std::function<void(double)> onTravelScale) {
  hub_.onTravelScale = std::move(onTravelScale);
}

void ActivityShellHub::setOnSyncChange(std::function<void()> onChange) {
  // Without a sync server the callback is dropped, not kept for later, so the server has to exist
  // before this call.
  if (SyncServer* server = hub_.syncServer()) {
    server->onChange = std::move(onChange);
  }
}

void ActivityShellHub::applyCalibration(double rawMeters, double seconds) {
  // The hub takes the calibration first, so that the callback below finds the new scale.
  hub_.applyCalibration(rawMeters, seconds);
  // An open Activity view shows the new scale.
  if (SyncServer* server = hub_.syncServer(); server && server->onChange) {
    server->onChange();
  }
}

void ActivityShellHub::start(const std::string& estimator) {
  hub_.start(estimator);
}

void ActivityShellHub::stop() {
  hub_.stop();
}

}  // namespace oskavel
