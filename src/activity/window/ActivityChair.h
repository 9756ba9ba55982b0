#pragma once

#include <optional>

namespace oskavel {

// What the Activity window reads of the chair's controller and asks of it: whether a
// chair is running, and the step calibration's one-minute walk.
class ActivityChair {
 public:
  struct Calibration {
    double remaining = 0;  // seconds left, never below 0
    double rawMeters = 0;  // knee travel so far
    friend bool operator==(const Calibration&, const Calibration&) = default;
  };

  virtual ~ActivityChair() = default;

  // The open calibration window; none when no calibration runs.
  virtual std::optional<Calibration> calibration() = 0;
  // The controller reports a running chair (any serial, any frame kind).
  virtual bool isRunning() = 0;
  virtual void startCalibration() = 0;
  // Ends the window without a result.
  virtual void cancelCalibration() = 0;
};

}  // namespace oskavel
