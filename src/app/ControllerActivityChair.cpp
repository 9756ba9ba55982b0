#include "app/ControllerActivityChair.h"

#include "chair/controller/OskavelController.h"

namespace oskavel {

std::optional<ActivityChair::Calibration> ControllerActivityChair::calibration() {
  if (auto open = controller_.calibration()) {
    return Calibration{open->remaining, open->rawMeters};
  }
  return std::nullopt;
}

bool ControllerActivityChair::isRunning() {
  return controller_.status().kind == OskavelController::Status::Kind::running;
}

void ControllerActivityChair::startCalibration() {
  controller_.startCalibration();
}

void ControllerActivityChair::cancelCalibration() {
  controller_.cancelCalibration();
}

}  // namespace oskavel
