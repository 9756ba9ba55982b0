// Pose tracking: seat compensation, the neutral pose, jump muting, re-seating,
// hard stops and the axes of each frame.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SettingsLookup.h"
#include "engine/core/Shaping.h"

namespace oskavel {

using namespace settings_lookup;

namespace {

constexpr std::array<int, 4> tiltChannels{0, 2, 3, 5};  // pitch and roll of both shells

}  // namespace

// The triggers read the member `settings`, not the moved-from parameter, so `settings` must be
// declared before them in the class. Each trigger copies its thresholds here, so a later change to
// `settings` does not reach it by itself.
Engine::Engine(Settings initial)
    : settings(std::move(initial)),
      leftClick_(settings.clickOn, settings.clickOff),
      rightClick_(settings.clickOn, settings.clickOff),
      dodge_(settings.dodgeEdge, settings.dodgeRelease) {}

void Engine::setMode(Mode mode) {
  if (mode == mode_) {
    return;
  }
  // True when exactly one of the two modes is wasd: scroll to wasd crosses, scroll to mouse does
  // not. It has to be worked out before mode_ is overwritten.
  bool crossesWasd = (mode == Mode::wasd) != (mode_ == Mode::wasd);
  mode_ = mode;
  releaseAll();
  if (crossesWasd) {
    resetStand();
  }
}

void Engine::setGameMode(bool gameMode) {
  if (gameMode == gameMode_) {
    return;
  }
  gameMode_ = gameMode;
  resetStand();
}

void Engine::handle(const OskavelFrame& frame) {
  Pose v = frame.v;
  // A broken angle would poison the seat fit and every sum for good.
  if (!std::all_of(v.begin(), v.end(), [](double a) { return std::isfinite(a); })) {
    return;
  }
  // Compensation comes before everything that stores or compares the pose, so the neutral pose,
  // the jump test and the axes all see the same corrected yaws.
  if (settings.shellYawFollowsSeat) {
    compensateSeat(v);
  }
  // Until a neutral pose exists, frames only feed its mean. The frame that completes the mean
  // yields no axes either; they start with the next one.
  if (!origin_) {
    collectNeutralPose(v);
    return;
  }

  // The jump test compares with the previous frame, so it must run before prev_ is replaced.
  bool jump = isJump(v);
  prev_ = v;
  bool wasMuted = isMuted_;
  Pose e = unshiftedNeutral();
  if (gameMode_ || mode_ == Mode::wasd) {
    detectStand(v, e, jump);
  } else {
    muteOnJumps(v, e, jump);
  }
  // Runs only on the frame where muting begins, which is why the earlier state was saved above.
  if (isMuted_ && !wasMuted) {
    takeBackStops();
  }
  if (settings.autoRecenter && base_) {
    autoRecenterFrame(v, jump);
  }
  computeAxes(v, *origin_);
  applyHardStops(v);
}

// Learns how much the shells' yaw follows the seat, as a least-squares slope whose old evidence
// fades by 0.98 per accepted step, then subtracts that share of the seat's turn from both yaws. If
// the seat turns 2 degrees a frame and the shells 1, the sums grow by 2 and 4, so the slope is
// 0.5, and a seat 20 degrees from its reference takes 10 off each yaw. The seat channel itself is
// left alone.
void Engine::compensateSeat(Pose& v) {
  double m = (v[1] + v[4]) / 2;
  double s = v[6];
  if (followPrev_) {
    double w = recenter180(s - followPrev_->second);
    double y = recenter180(m - followPrev_->first);
    double size = std::fabs(w);
    // Tiny steps say little about the slope and huge ones are discontinuities; neither is learned
    // from, though both still become the previous sample.
    if (size > 0.05 && size < 30) {
      followXY_ = 0.98 * followXY_ + y * w;
      followXX_ = 0.98 * followXX_ + w * w;
      if (!std::isfinite(followXY_) || !std::isfinite(followXX_)) {
        followXY_ = 0;  // overflowed on absurd angles: learn afresh
        followXX_ = 0;
      }
      // Waits for enough seat movement before trusting the ratio, which also keeps the divisor
      // away from zero.
      if (followXX_ > 4) {
        seatFollow_ = std::clamp(followXY_ / followXX_, 0.0, 1.0);
      }
    }
  }
  followPrev_ = std::pair{m, s};
  if (!seatRef_) {
    seatRef_ = s;
  }
  double c = seatFollow_ * recenter180(s - *seatRef_);
  v[1] = recenter180(v[1] - c);
  v[4] = recenter180(v[4] - c);
}

// The mean is taken relative to the first frame, with folded differences, so an
// angle straddling +180/-180 does not average to the opposite side.
void Engine::collectNeutralPose(const Pose& v) {
  if (accN_ == 0) {
    accFirst_ = v;
    acc_.fill(0);
  }
  for (size_t i = 0; i < v.size(); ++i) {
    // With frames at 179 and -179, the folded differences are 0 and 2, so the mean is 179 + 1 =
    // 180 rather than 0.
    acc_[i] += recenter180(v[i] - accFirst_[i]);
  }
  accN_ += 1;
  prev_ = v;
  if (accN_ >= settings.recenterFrames) {
    Pose pose{};
    for (size_t i = 0; i < pose.size(); ++i) {
      pose[i] = recenter180(accFirst_[i] + acc_[i] / static_cast<double>(accN_));
    }
    origin_ = pose;
    base_ = pose;
    stopOff_.fill(0);
  }
}

bool Engine::isJump(const Pose& v) const {
  if (!prev_) {
    return false;
  }
  return std::any_of(shellChannels.begin(), shellChannels.end(), [&](int ch) {
    return std::fabs(recenter180(v[ch] - (*prev_)[ch])) > settings.autoRecenterJump;
  });
}

// The neutral pose without the hard stops' shifts: an origin at 3 that a stop moved by 3 gives 0.
// Requires origin_ to be set.
Pose Engine::unshiftedNeutral() const {
  Pose e{};
  for (size_t i = 0; i < e.size(); ++i) {
    e[i] = recenter180((*origin_)[i] - stopOff_[i]);
  }
  return e;
}

// Muting ends in one of two ways: the pose stays near the old neutral for unmuteFrames frames in a
// row, or the sitter holds still long enough in a new position that it becomes the neutral.
void Engine::muteOnJumps(const Pose& v, const Pose& e, bool jump) {
  if (jump && settings.muteOnJump && !isMuted_) {
    isMuted_ = true;
    releaseAll();
  }
  if (!isMuted_) {
    return;
  }
  double d0 = recenter180(v[0] - e[0]);
  double d1 = recenter180(v[1] - e[1]);
  double d3 = recenter180(v[3] - e[3]);
  double d4 = recenter180(v[4] - e[4]);
  const std::array<std::pair<Axis, double>, 4> deviations{{
      {Axis::pitch, d0 + d3},
      {Axis::yaw, d1 + d4},
      {Axis::relPitch, d3 - d0},
      {Axis::relYaw, d4 - d1},
  }};
  bool near = std::all_of(deviations.begin(), deviations.end(), [&](const auto& axisValue) {
    return std::fabs(axisValue.second) <= deadOf(settings, axisValue.first) + settings.unmuteMargin;
  });
  // Counts consecutive frames only; one jump or one axis out of range starts it again.
  steady_ = near && !jump ? steady_ + 1 : 0;

  // If muteOnJump is switched off while muted, the other branch unmutes on the next frame.
  if (steady_ < settings.unmuteFrames && settings.muteOnJump) {
    if (jump) {
      reseatWin_.clear();
    } else {
      reseatWin_.push_back(v);
    }
    // A negative setting would turn into a huge size_t and the window would never be trimmed.
    auto limit = static_cast<size_t>(std::max<int64_t>(settings.reseatFrames, 0));
    while (reseatWin_.size() > limit) {
      reseatWin_.pop_front();
    }
    if (static_cast<int64_t>(reseatWin_.size()) >= settings.reseatFrames) {
      if (auto pose = seatedStillPose(e)) {
        reseat(*pose);
      }
    }
  } else {
    isMuted_ = false;
    steady_ = 0;
    reseatWin_.clear();
  }
}

void Engine::takeBackStops() {
  for (size_t i = 0; i < stopOff_.size(); ++i) {
    if (stopOff_[i] != 0) {
      (*origin_)[i] = recenter180((*origin_)[i] - stopOff_[i]);
      if (base_) {
        (*base_)[i] = recenter180((*base_)[i] - stopOff_[i]);
      }
    }
  }
  stopOff_.fill(0);
}

void Engine::applyHardStops(const Pose& v) {
  // The shifts below are written for fixed channels, so they fit only forward on pitch and side on
  // center.
  if (mode_ != Mode::wasd || !settings.hardStop || isMuted_ ||
      settings.wasdForward != Axis::pitch || settings.wasdSide != Axis::center) {
    return;
  }
  WasdEdges edges = wasdEdges();
  WasdAxes lean = wasdAxes();
  double dy =
      pastStop(lean.fwd, edges.forward, settings.stopForward, edges.back, settings.stopBack);
  double dx = pastStop(lean.side, edges.right, settings.stopRight, edges.left, settings.stopLeft);
  if (dy != 0) {
    // Pitch is the sum of both shells' deviations, so each shell takes half: an excess of 4 moves
    // each origin by 2.
    double h = dy * 0.5 * (isInverted(settings, Axis::pitch) ? -1 : 1);
    shiftOrigin(0, h);
    shiftOrigin(3, h);
  }
  if (dx != 0) {
    double s = isInverted(settings, Axis::center) ? -1 : 1;
    if (!settings.sideSki) {
      shiftOrigin(6, dx * s);
    } else {
      double f = settings.skiReversed ? s : -s;
      // Equal and opposite shifts change the shells' pitch difference by dx and leave their sum,
      // the forward lean, untouched.
      shiftOrigin(3, dx * f * 0.5);
      shiftOrigin(0, -dx * f * 0.5);
    }
  }
  if (dy != 0 || dx != 0) {
    // The axes were computed from the old origin, so this frame needs them again.
    computeAxes(v, *origin_);
    stopShifts_ += 1;
  }
}

// Moves origin_ and base_ together and records the amount in stopOff_, which is what lets
// takeBackStops undo it later.
void Engine::shiftOrigin(int ch, double amount) {
  if (!origin_) {
    return;
  }
  (*origin_)[ch] = recenter180((*origin_)[ch] + amount);
  if (base_) {
    (*base_)[ch] = recenter180((*base_)[ch] + amount);
  }
  stopOff_[ch] += amount;
}

void Engine::computeAxes(const Pose& v, const Pose& o) {
  Pose d{};
  for (size_t i = 0; i < d.size(); ++i) {
    d[i] = recenter180(v[i] - o[i]);
  }
  shells_.assign(d.begin(), d.end());
  // In Axis order, which is the maps' order too. Every frame writes the maps in place
  // when they already hold these axes, as all but the first after a change do: no
  // lookups, no nodes made or freed.
  const std::array<double, 5> raw{d[0] + d[3], d[1] + d[4], d[3] - d[0], d[4] - d[1], d[6]};
  constexpr std::array<Axis, 5> axes{Axis::pitch, Axis::yaw, Axis::relPitch, Axis::relYaw,
                                     Axis::center};
  if (rawAxes_.size() == axes.size()) {
    auto entry = rawAxes_.begin();
    for (double value : raw) {
      (entry++)->second = value;
    }
  } else {
    rawAxes_.clear();
    for (size_t i = 0; i < axes.size(); ++i) {
      rawAxes_.emplace(axes[i], raw[i]);
    }
  }

  auto shaped = [&](Axis axis, const AxisCfg& cfg) {
    const auto index = static_cast<size_t>(axis);
    double x = index < raw.size() ? raw[index] : 0;
    if (cfg.invert) {
      x = -x;
    }
    // With dead 5, span 45 and exponent 2, a raw 27.5 becomes 22.5 / 45 = 0.5, then 0.25.
    return curve(deadZone(x, cfg.dead, cfg.span), cfg.exponent);
  };
  const bool sameAxes = values_.size() == settings.axes.size() &&
                        std::equal(values_.begin(), values_.end(), settings.axes.begin(),
                                   [](const auto& value, const auto& shaping) {
                                     return value.first == shaping.first;
                                   });
  if (sameAxes) {
    auto value = values_.begin();
    for (const auto& [axis, cfg] : settings.axes) {
      (value++)->second = shaped(axis, cfg);
    }
    return;
  }
  // Drop axes whose shaping was removed from the settings since the last frame.
  std::erase_if(values_, [&](const auto& entry) { return !settings.axes.contains(entry.first); });
  for (const auto& [axis, cfg] : settings.axes) {
    values_[axis] = shaped(axis, cfg);
  }
}

// Returns the window's mean pose, or nothing if a channel's spread exceeds reseatStill or the mean
// lies too far from `e`. Differences are taken from the window's first frame so that angles near
// 180 average correctly.
std::optional<Pose> Engine::seatedStillPose(const Pose& e) const {
  if (reseatWin_.empty()) {
    return std::nullopt;
  }
  const Pose& f = reseatWin_.front();
  Pose lo, hi, sum{};
  lo.fill(inf);
  hi.fill(-inf);
  for (const Pose& frame : reseatWin_) {
    for (size_t i = 0; i < frame.size(); ++i) {
      double d = recenter180(frame[i] - f[i]);
      sum[i] += d;
      lo[i] = std::min(lo[i], d);
      hi[i] = std::max(hi[i], d);
    }
  }
  Pose pose{};
  auto n = static_cast<double>(reseatWin_.size());
  for (size_t i = 0; i < pose.size(); ++i) {
    if (hi[i] - lo[i] > settings.reseatStill) {
      return std::nullopt;
    }
    pose[i] = recenter180(f[i] + sum[i] / n);
  }
  for (int ch : shellChannels) {
    if (std::fabs(recenter180(pose[ch] - e[ch])) > settings.reseatRange) {
      return std::nullopt;
    }
  }
  for (int ch : tiltChannels) {
    if (std::fabs(recenter180(pose[ch] - e[ch])) > settings.reseatTilt) {
      return std::nullopt;
    }
  }
  return pose;
}

// Stop shifts are discarded, not subtracted, because the new origin contains none.
void Engine::reseat(const Pose& pose) {
  origin_ = pose;
  base_ = pose;
  stopOff_.fill(0);
  isMuted_ = false;
  steady_ = 0;
  reseatWin_.clear();
  settle_ = 0;
  resetPeriod();
  recenterCount_ += 1;
  lastRecenterShift_ = {0, 0};
}

// Without origin_, handle goes back to collecting a neutral pose. The learned seat follow and its
// reference are kept.
void Engine::recenter() {
  releaseAll();
  origin_.reset();
  base_.reset();
  acc_.fill(0);
  accN_ = 0;
  prev_.reset();
  settle_ = 0;
  isMuted_ = false;
  stopOff_.fill(0);
  standWin_.clear();
  reseatWin_.clear();
  restPose_.reset();
  uprightStand_ = false;
  uprightCount_ = 0;
  resetPeriod();
  // Emptied so that no axis values from the old neutral remain while the new one is collected.
  values_.clear();
  rawAxes_.clear();
  shells_.clear();
}

}  // namespace oskavel
