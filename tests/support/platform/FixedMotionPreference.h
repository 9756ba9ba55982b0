#pragma once

#include "platform/MotionPreference.h"

namespace oskavel {

// A reduce-motion setting the test sets.
class FixedMotionPreference final : public MotionPreference {
 public:
  explicit FixedMotionPreference(bool reduced = false) : reduce(reduced) {}
  bool reduceMotion() const override { return reduce; }

  bool reduce;
};

}  // namespace oskavel
