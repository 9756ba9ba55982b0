/*
 * Adapts an Activity to the ShellActivity interface, so the shell can use the hub without its full
 * type.
 */
#pragma once

#include "app/ShellActivity.h"

namespace oskavel {

class Activity;

// The process's activity hub as the application shell sees it.
class ActivityShellHub final : public ShellActivity {
 public:
  // The hub is not owned and must outlive this object.
  explicit ActivityShellHub(Activity& hub) : hub_(hub) {}

  void record(const ActivityFigures& figures) override;
  double stride() override;
  double travelScale() override;
  void setOnStride(std::function<void(double)> onStride) override;
  void setOnTravelScale(std::function<void(double)> onTravelScale) override;
  // Takes effect only while the hub has a sync server.
  void setOnSyncChange(std::function<void()> onChange) override;
  void applyCalibration(double rawMeters, double seconds) override;
  void start(const std::string& estimator) override;
  void stop() override;

 private:
  Activity& hub_;
};

}  // namespace oskavel
