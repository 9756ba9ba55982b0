#pragma once

#include <optional>
#include <string>

#include "chair/protocol/StepEstimator.h"

namespace oskavel {

// Steps from how far the knees travel: each shell's pitch and yaw, smoothed, are
// measured over windows of at least `interval`; travel slower than `minSpeed` is
// ignored (the anchor follows the drift), and what is left of a stride carries over.
class LegTravelSteps : public StepEstimator {
 public:
  struct Shells {
    std::optional<ShellPose> left;
    std::optional<ShellPose> right;
  };

  double shellLength = 0.5;  // metres: turns a shell's angle (radians) into the knee's arc
  double smoothing = 0.25;   // weight of a new sample in each shell's smoothing
  double minSpeed = 0.05;    // metres a second below which travel does not count
  double interval = 0.1;     // seconds of a measuring window
  double maxGap = 0.2;       // seconds between samples beyond which the state restarts

  const std::string& id() const override { return id_; }
  double strideLength() const override { return strideLength_; }
  void setStrideLength(double metres) override { strideLength_ = metres; }
  double travelScale() const override { return travelScale_; }
  void setTravelScale(double scale) override { travelScale_ = scale; }
  StepDelta feed(const MovementSample& sample) override;
  void reset() override;

  const Shells& filtered() const { return filtered_; }
  const Shells& anchor() const { return anchor_; }
  double anchorT() const { return anchorT_; }
  std::optional<double> lastT() const { return lastT_; }
  double carry() const { return carry_; }

 private:
  void restart(double t);

  const std::string id_ = "leg-travel/3";
  double strideLength_ = 0.7;
  double travelScale_ = 4;
  Shells filtered_;
  Shells anchor_;
  double anchorT_ = 0;
  std::optional<double> lastT_;
  double carry_ = 0;
};

}  // namespace oskavel
