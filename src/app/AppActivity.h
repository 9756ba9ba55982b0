#pragma once

#include <functional>

#include "usage/UsageSource.h"

namespace oskavel {

// Activity tracking as the services around it are wired to it: the heartbeat's
// intake, the user's step scaling shared with the controller, and the phones' changes.
// The application gives the process's activity hub; tests give a fake.
class AppActivity {
 public:
  virtual ~AppActivity() = default;

  virtual void record(const ActivityFigures& figures) = 0;
  // Metres per step and the knee-travel scale, as the controller's estimator needs them.
  virtual double stride() = 0;
  virtual double travelScale() = 0;
  // Run on the main thread when the user's stride or the calibrated scale changes.
  virtual void setOnStride(std::function<void(double)> onStride) = 0;
  virtual void setOnTravelScale(std::function<void(double)> onTravelScale) = 0;
  // Run on the main thread after every change of the phones or the pairing code, and
  // after a record or a calibration that changed what the Activity window shows.
  virtual void setOnSyncChange(std::function<void()> onChange) = 0;
  // A finished calibration walk; paired phones and open views hear of the result.
  virtual void applyCalibration(double rawMeters, double seconds) = 0;
};

}  // namespace oskavel
