#pragma once

#include <QObject>
#include <QTimer>

#include "support/qt/SpinUntil.h"

namespace oskavel {

// A timer of the calling thread that counts its firings from the moment it is made: it
// keeps counting only while nothing holds that thread, so a test shows the thread still
// serves while something it must not wait for stays silent.
class ProbeTimer {
 public:
  ProbeTimer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { ++fired_; });
    timer_.start(1);
  }

  int fired() const { return fired_; }
  // Whether it fires `times` more times (the event loop runs meanwhile).
  bool firesAgain(int times = 50) {
    const int from = fired_;
    return spinUntil([&] { return fired_ >= from + times; });
  }

 private:
  QTimer timer_;
  int fired_ = 0;
};

}  // namespace oskavel
