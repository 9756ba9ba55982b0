#include "chair/protocol/StepEstimator.h"

#include "chair/protocol/LegTravelSteps.h"

namespace oskavel {

std::unique_ptr<StepEstimator> StepEstimators::current() {
  return std::make_unique<LegTravelSteps>();
}

}  // namespace oskavel
