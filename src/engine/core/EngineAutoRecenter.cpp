// Automatic recentering (the neutral pose drifting toward the still pose) and stand
// detection (muting while the user stands, in wasd mode and while a game plays).
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Shaping.h"

namespace oskavel {

namespace {

// Lets the neutral pose follow slow changes in how the user sits, and mutes output when the user
// seems to have stood up. Frames gather into blocks; a block that stayed still adds its mean to
// the period, and the end of the period moves origin_ part of the way toward those means, within
// limits measured from base_. Stand detection runs separately, from steep tilt or from a still
// pose soon after a jump, and shares isMuted_ with the rest of the engine.
constexpr std::array<int, 4> tiltChannels{0, 2, 3, 5};  // pitch and roll of both shells
constexpr int64_t sinceJumpCap = 1'000'000;

struct Limits {
  double lo;
  double hi;
};

// Channel k of the shell channels: pitch for 0 and 2, yaw for 1 and 3.
Limits limitsOf(const Settings& settings, size_t k) {
  if (k % 2 == 0) {
    return {-settings.autoRecenterMaxBack, settings.autoRecenterMaxForward};
  }
  return {-settings.autoRecenterMaxSwing, settings.autoRecenterMaxSwing};
}

}  // namespace

void Engine::autoRecenterFrame(const Pose& v, bool jump) {
  if (jump) {
    // Restarted by each jump and counted down on jump-free frames, so by default the next 500 of
    // those are left out of the measurement.
    settle_ = settings.autoRecenterSettle;
    periodJumped_ = true;
    block_ = Block{};
  } else if (settle_ >= 1) {
    settle_ -= 1;
  } else {
    measureFrame(v);
  }
  periodFrames_ += 1;
  if (periodFrames_ >= settings.autoRecenterEvery) {
    evaluatePeriod();
  }
}

void Engine::measureFrame(const Pose& v) {
  std::array<double, 4> dv{};
  bool beyond = false;
  for (size_t k = 0; k < dv.size(); ++k) {
    int ch = shellChannels[k];
    // Taken from base_ rather than origin_, so earlier drift cannot widen the limits. The caller
    // must have checked that base_ is set.
    dv[k] = recenter180(v[ch] - (*base_)[ch]);
    Limits limits = limitsOf(settings, k);
    // With the defaults a pitch from -7 to 9 still counts: limits of -4 and 6, widened by the
    // margin of 3.
    if (dv[k] > limits.hi + settings.autoRecenterMargin ||
        dv[k] < limits.lo - settings.autoRecenterMargin) {
      beyond = true;
    }
  }
  if (beyond) {
    // Frames already in the unfinished block are written off together with this one.
    periodBeyond_ += block_.n + 1;
    block_ = Block{};
    return;
  }
  for (size_t k = 0; k < dv.size(); ++k) {
    block_.sum[k] += dv[k];
    block_.lo[k] = std::min(block_.lo[k], dv[k]);
    block_.hi[k] = std::max(block_.hi[k], dv[k]);
  }
  block_.n += 1;
  if (block_.n < settings.autoRecenterBlock) {
    return;
  }
  bool moving = false;
  for (size_t k = 0; k < dv.size(); ++k) {
    moving = moving || block_.hi[k] - block_.lo[k] > settings.autoRecenterStill;
  }
  if (moving) {
    periodMoving_ += block_.n;
  } else {
    for (size_t k = 0; k < dv.size(); ++k) {
      periodSum_[k] += block_.sum[k] / static_cast<double>(block_.n);
    }
    periodBlocks_ += 1;
  }
  block_ = Block{};
}

void Engine::evaluatePeriod() {
  checkCount_ += 1;
  if (periodJumped_) {
    lastCheck_ = Check::stoodUp();
  } else if (periodMoving_ < periodBeyond_) {
    lastCheck_ = Check::beyondLimits();
  } else {
    lastCheck_ = Check::moving();
  }

  // In floating point, so no block size can overflow the product.
  bool enoughStill = 2.0 * double(periodBlocks_) * double(settings.autoRecenterBlock) >=
                     double(settings.autoRecenterEvery);
  // With the defaults at least 10 still blocks are needed, since 2 * 10 * 50 reaches 1000. A
  // single jump rules out the whole period.
  if (!periodJumped_ && enoughStill && periodBlocks_ > 0 && origin_ && base_) {
    Pose old = *origin_;
    std::array<double, 4> move{};
    double largest = 0;
    for (size_t k = 0; k < move.size(); ++k) {
      int ch = shellChannels[k];
      double d = recenter180(old[ch] - (*base_)[ch]);
      double m = periodSum_[k] / static_cast<double>(periodBlocks_);
      Limits limits = limitsOf(settings, k);
      // Goes a share of the way from the present offset d to the mean m, then clamps. For a pitch
      // with d 0, m 8 and rate 0.5 the offset becomes 4, then 6 in the next period, where the
      // limit holds it.
      double t = std::min(std::max(d + (m - d) * settings.autoRecenterRate, limits.lo), limits.hi);
      (*origin_)[ch] = (*base_)[ch] + t;
      move[k] = recenter180((*origin_)[ch] - old[ch]);
      largest = std::max(largest, std::fabs(move[k]));
    }
    lastCheck_ = Check::moved(largest);
    // A smaller move has still been applied to origin_; it is only left out of the count and the
    // reported shift.
    if (largest >= settings.autoRecenterNoticeable) {
      recenterCount_ += 1;
      lastRecenterShift_ = {move[1] + move[3], move[0] + move[2]};
    }
  }
  resetPeriod();
}

void Engine::resetPeriod() {
  block_ = Block{};
  periodSum_.fill(0);
  periodJumped_ = false;
  periodBeyond_ = 0;
  periodMoving_ = 0;
  periodBlocks_ = 0;
  periodFrames_ = 0;
}

void Engine::detectStand(const Pose& v, const Pose& e, bool jump) {
  std::array<double, 4> dev{};
  for (size_t k = 0; k < dev.size(); ++k) {
    int ch = shellChannels[k];
    dev[k] = recenter180(v[ch] - e[ch]);
  }
  // Saturates, so a long run without jumps cannot overflow the counter.
  sinceJump_ = jump ? 0 : std::min(sinceJump_, sinceJumpCap) + 1;
  double tilt = 0;
  for (int i : tiltChannels) {
    tilt = std::max(tilt, std::fabs(recenter180(v[i] - e[i])));
  }
  uprightCount_ = tilt >= settings.gameUprightAngle ? uprightCount_ + 1 : 0;

  if (settings.muteOnJump && uprightCount_ >= settings.gameUprightFrames && !uprightStand_) {
    if (!isMuted_) {
      releaseAll();
    }
    isMuted_ = true;
    uprightStand_ = true;
    restPose_.reset();
    return;
  }

  if (isMuted_) {
    if (uprightStand_) {
      // Resuming needs a lower tilt than muting (40 against 60 by default), so wavering around one
      // angle does not toggle the mute.
      if (tilt < settings.gameUprightResume) {
        resume();
      }
    } else if (restPose_) {
      for (size_t k = 0; k < dev.size(); ++k) {
        if (std::fabs(dev[k] - (*restPose_)[k]) > settings.gameResumeMove) {
          resume();
          break;
        }
      }
    }
    return;
  }

  standWin_.push_back(dev);
  auto limit = static_cast<size_t>(std::max<int64_t>(settings.gameStandFrames, 0));
  while (standWin_.size() > limit) {
    standWin_.pop_front();
  }
  // A limit of 0 leaves the window empty, which turns this second kind of detection off while the
  // upright check above still works.
  bool full = !standWin_.empty() && standWin_.size() == limit;
  if (!settings.muteOnJump || !full || sinceJump_ > settings.gameStandJumpWindow) {
    return;
  }
  for (size_t k = 0; k < dev.size(); ++k) {
    double lo = inf;
    double hi = -inf;
    for (const auto& entry : standWin_) {
      lo = std::min(lo, entry[k]);
      hi = std::max(hi, entry[k]);
    }
    if (hi - lo > settings.gameStandStill) {
      return;
    }
  }
  bool away = std::any_of(dev.begin(), dev.end(),
                          [&](double d) { return std::fabs(d) >= settings.gameStandAway; });
  if (away) {
    isMuted_ = true;
    // Kept so that a later move of more than gameResumeMove on one shell channel ends the mute.
    restPose_ = dev;
    releaseAll();
  }
}

// Also clears the counters of muteOnJumps, because both ways of muting share isMuted_ and the
// caller may be switching between them.
void Engine::resetStand() {
  isMuted_ = false;
  steady_ = 0;
  standWin_.clear();
  reseatWin_.clear();
  restPose_.reset();
  uprightStand_ = false;
  uprightCount_ = 0;
}

void Engine::resume() {
  isMuted_ = false;
  restPose_.reset();
  uprightStand_ = false;
  uprightCount_ = 0;
  // A full new window is needed before stillness can mute again.
  standWin_.clear();
}

}  // namespace oskavel
