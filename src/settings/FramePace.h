#pragma once

namespace oskavel {

// The waits of a timer that should fire a given number of times a second when its
// wait can only be whole milliseconds (1/60 s is 16.67 ms: a 16 ms timer fires 62.5
// times a second, a 17 ms one 58.8). Frames are due at whole periods from the start;
// each wait runs to the next one still ahead, rounded up, so at most one frame falls
// in each period and a late frame skips the periods it missed instead of catching up.
class FramePace {
 public:
  explicit FramePace(double perSecond) : period_(1 / perSecond) {}

  // From `now` (seconds of a steady clock) on.
  void start(double now);
  // The milliseconds from `now` to the next frame due after it (at least 1).
  int millisecondsToNext(double now);

 private:
  double period_;
  double origin_ = 0;
  long long frame_ = 0;  // the last frame waited for, in periods from the origin
};

}  // namespace oskavel
