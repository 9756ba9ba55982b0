#pragma once

namespace oskavel {

// The desktop's "reduce motion" setting: while it is on, still cues take the place
// of animations. Asked on the main thread, often (the icon animation); answers at
// once from what it last learnt.
class MotionPreference {
 public:
  virtual ~MotionPreference() = default;
  virtual bool reduceMotion() const = 0;
};

}  // namespace oskavel
