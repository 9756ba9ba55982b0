#pragma once

#include <mutex>
#include <span>

#include "base/RandomBytes.h"

namespace oskavel {

// A random source that fails when told to, drawing from the system's otherwise.
// Safe from any thread.
class FailingRandom : public RandomSource {
 public:
  // Fails the first `failures` fills (all of them with -1).
  explicit FailingRandom(int failures = -1) { failAfter(0, failures); }

  bool fill(std::span<uint8_t> bytes) const override {
    {
      std::lock_guard hold(lock_);
      ++fills_;
      if (good_ > 0) {
        --good_;
      } else if (bad_ != 0) {
        bad_ -= bad_ > 0 ? 1 : 0;
        return false;
      }
    }
    return RandomSource::system().fill(bytes);
  }

  // From now on: `fills` more fills work, then the next `failures` fail (all of them
  // with -1, none with 0).
  void failAfter(int fills, int failures = -1) {
    std::lock_guard hold(lock_);
    good_ = fills;
    bad_ = failures;
  }
  // Fills asked for so far, failed or not.
  int fills() const {
    std::lock_guard hold(lock_);
    return fills_;
  }

 private:
  mutable std::mutex lock_;
  mutable int good_ = 0;
  mutable int bad_ = 0;
  mutable int fills_ = 0;
};

}  // namespace oskavel
