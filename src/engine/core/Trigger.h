#pragma once

#include <optional>

namespace oskavel {

// A switch with hysteresis: on at `on` or above, off again at `off` or below.
class Trigger {
 public:
  Trigger(double on, double off) : on_(on), off_(off) {}

  double on() const { return on_; }
  double off() const { return off_; }
  bool pressed() const { return pressed_; }

  // True when the switch has just turned on, false when it has just turned off,
  // nothing when its state stayed (a value that is not a number changes nothing).
  std::optional<bool> update(double x);
  void reset() { pressed_ = false; }

 private:
  double on_;
  double off_;
  bool pressed_ = false;
};

}  // namespace oskavel
