#pragma once

#include <functional>
#include <string>

#include "usage/UsageSource.h"

namespace oskavel {

// Activity tracking as the application shell wires it: the heartbeat's intake, the
// user's step scaling shared with the controller, and its life. The application gives
// the process's activity hub; tests give a fake.
class ShellActivity {
 public:
  virtual ~ShellActivity() = default;

  virtual void record(const ActivityFigures& figures) = 0;
  // Metres per step and the knee-travel scale, as the controller's estimator needs them.
  virtual double stride() = 0;
  virtual double travelScale() = 0;
  // Run on the main thread when the user's stride or the calibrated scale changes.
  virtual void setOnStride(std::function<void(double)> onStride) = 0;
  virtual void setOnTravelScale(std::function<void(double)> onTravelScale) = 0;
  // Run on the main thread after every change of the phones or the pairing code.
  virtual void setOnSyncChange(std::function<void()> onChange) = 0;
  // A finished calibration walk; paired phones and open views hear of the result.
  virtual void applyCalibration(double rawMeters, double seconds) = 0;
  virtual void start(const std::string& estimator) = 0;
  // Saves the session log and stops the phone server.
  virtual void stop() = 0;
};

}  // namespace oskavel
