#pragma once

#include "app/AppActivity.h"

namespace oskavel {

class Activity;

// The process's activity hub, as AppActivity.
class HubAppActivity final : public AppActivity {
 public:
  explicit HubAppActivity(Activity& hub) : hub_(hub) {}

  void record(const ActivityFigures& figures) override;
  double stride() override;
  double travelScale() override;
  void setOnStride(std::function<void(double)> onStride) override;
  void setOnTravelScale(std::function<void(double)> onTravelScale) override;
  void setOnSyncChange(std::function<void()> onChange) override;
  void applyCalibration(double rawMeters, double seconds) override;

 private:
  Activity& hub_;
};

}  // namespace oskavel
