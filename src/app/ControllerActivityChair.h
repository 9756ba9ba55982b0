#pragma once

#include <optional>

#include "activity/window/ActivityChair.h"

namespace oskavel {

class OskavelController;

// The chair's controller as the Activity window reads it.
class ControllerActivityChair final : public ActivityChair {
 public:
  explicit ControllerActivityChair(OskavelController& controller) : controller_(controller) {}

  std::optional<Calibration> calibration() override;
  bool isRunning() override;
  void startCalibration() override;
  void cancelCalibration() override;

 private:
  OskavelController& controller_;
};

}  // namespace oskavel
