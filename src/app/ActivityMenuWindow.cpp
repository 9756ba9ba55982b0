#include "app/ActivityMenuWindow.h"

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

ActivityMenuWindow::ActivityMenuWindow(ActivityModel::Sources sources,
                                       OskavelController* controller,
                                       ActivityWindow::Options options) {
  if (controller) {
    chair_ = std::make_unique<ControllerActivityChair>(*controller);
  }
  sources.chair = chair_.get();
  window_ = std::make_unique<ActivityWindow>(std::move(sources), std::move(options));
}

ActivityMenuWindow::~ActivityMenuWindow() = default;

void ActivityMenuWindow::present() {
  window_->present();
}

void ActivityMenuWindow::refresh() {
  window_->refresh();
}

}  // namespace oskavel
