#pragma once

#include <memory>
#include <string>

#include "chair/protocol/MovementSample.h"

namespace oskavel {

// Turns movement samples into steps and metres.
class StepEstimator {
 public:
  virtual ~StepEstimator() = default;

  // Names the estimator and its version; stored with sessions.
  virtual const std::string& id() const = 0;
  // Metres of scaled travel that make one step.
  virtual double strideLength() const = 0;
  virtual void setStrideLength(double metres) = 0;
  // Factor from knee travel to walked metres.
  virtual double travelScale() const = 0;
  virtual void setTravelScale(double scale) = 0;
  // One sample in, what it adds out.
  virtual StepDelta feed(const MovementSample& sample) = 0;
  // Forgets all motion state.
  virtual void reset() = 0;
};

// The estimator in use and the constants shared with the activity hub.
struct StepEstimators {
  static constexpr double defaultStride = 0.7;       // metres
  static constexpr double defaultScale = 4;          // travel scale before calibration
  static constexpr double calibrationCadence = 110;  // steps a minute on a calibration walk
  // A new LegTravelSteps.
  static std::unique_ptr<StepEstimator> current();
};

}  // namespace oskavel
