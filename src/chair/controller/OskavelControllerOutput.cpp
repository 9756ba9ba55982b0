// The output thread (120 Hz engine output, usage counters, game frames), step
// counting and the calibration window.
#include <algorithm>
#include <cmath>

#include "chair/controller/OskavelController.h"
#include "chair/link/PeriodicDeadline.h"
#include "engine/core/Engine.h"
#include "engine/gamebridge/GameBridge.h"

namespace oskavel {

namespace {

constexpr double outputPeriod = 1.0 / 120.0;
constexpr double liveAge = 0.5;
constexpr double longestStep = 0.05;
constexpr double movingValue = 0.05;

std::vector<std::string> wasdNames(const Engine& engine) {
  std::vector<std::string> names;
  for (GameKey key : {GameKey::w, GameKey::a, GameKey::s, GameKey::d}) {
    if (engine.gameKeys().contains(key)) {
      names.emplace_back(text(key));
    }
  }
  return names;
}

}  // namespace

void OskavelController::tickLoop() {
  OutputState state(now());
  PeriodicDeadline deadline(outputPeriod);
  while (running_) {
    deadline.sleepUntilNext();
    if (!running_) {
      break;
    }
    // The bridge's counts are read before the controller's lock is taken, and its
    // broadcast made after it is released: the two locks are never held together.
    int clients = gameBridge_->clientCount();
    int playing = gameBridge_->playingCount();
    if (auto frame = outputPass(state, now(), clients, playing)) {
      gameBridge_->broadcast(std::move(*frame));
    }
  }
  // Nothing may stay pressed once output ends.
  if (state.previousTicked) {
    std::lock_guard hold(lock_);
    engine_.releaseAll();
  }
}

std::optional<std::string> OskavelController::outputPass(OutputState& state, double time,
                                                         int clients, int playing) {
  double dt = time - state.previous;
  state.previous = time;
  std::lock_guard hold(lock_);
  engine_.setGameMode(playing > 0);
  double age = time - lastFrame_;
  bool ticked = false;
  if (age < liveAge) {
    double t = std::min(dt, longestStep);
    usageLive_ += t;
    if (playing <= 0) {
      const auto& values = engine_.values();
      if (std::any_of(values.begin(), values.end(),
                      [](const auto& entry) { return std::abs(entry.second) > movingValue; })) {
        usageMoving_ += t;
      }
      engine_.clearGameKeys();
      engine_.tick(t);
      ticked = true;
    } else {
      usageGame_ += t;
      engine_.updateGameKeys();
      if (state.previousTicked) {
        engine_.releaseAll();  // the game takes over
      }
    }
  } else {
    engine_.clearGameKeys();
    if (state.previousTicked) {
      engine_.releaseAll();  // the chair went quiet
    }
  }
  state.previousTicked = ticked;
  if (clients <= 0 || ++state.clientPasses % 2 != 0) {
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> wasd;
  if (engine_.mode() == Mode::wasd) {
    wasd = wasdNames(engine_);
  }
  return GameBridge::payload(time - state.start, age < liveAge, engine_.isMuted(),
                             engine_.isRecentering(), engine_.values(), engine_.rawAxes(), wasd);
}

OskavelController::Usage OskavelController::takeUsage() {
  std::lock_guard hold(lock_);
  Usage usage{usageLive_,  usageMoving_, usageGame_,
              usageSteps_, usageMeters_, demo_ ? std::nullopt : serial_};
  usageLive_ = usageMoving_ = usageGame_ = usageMeters_ = 0;
  usageSteps_ = 0;
  return usage;
}

void OskavelController::countSteps() {
  const auto& shells = engine_.shells();
  if (shells.size() != 7) {
    stepEstimator_->reset();
    return;
  }
  double time = now();
  MovementSample sample;
  sample.t = time - stepClock_;
  sample.left = ShellPose{shells[0], shells[1], shells[2]};
  sample.right = ShellPose{shells[3], shells[4], shells[5]};
  sample.seat = shells[6];
  sample.axes = engine_.rawAxes();
  sample.muted = engine_.isMuted();
  StepDelta delta = stepEstimator_->feed(sample);
  usageSteps_ += delta.steps;
  usageMeters_ += delta.meters;
  if (calibrationEnd_) {
    calibrationRaw_ += delta.rawMeters;
    if (time >= *calibrationEnd_) {
      calibrationDone_ = calibrationRaw_;
      calibrationEnd_.reset();
    }
  }
}

void OskavelController::reportCalibration() {
  std::optional<double> raw;
  {
    std::lock_guard hold(lock_);
    raw.swap(calibrationDone_);
  }
  if (!raw) {
    return;
  }
  std::weak_ptr<int> alive = alive_;
  options_.mainQueue([this, alive, meters = *raw] {
    if (alive.lock() && onCalibrated) {
      onCalibrated(meters, calibrationSeconds);
    }
  });
}

void OskavelController::startCalibration() {
  std::lock_guard hold(lock_);
  calibrationRaw_ = 0;
  calibrationEnd_ = now() + calibrationSeconds;
}

void OskavelController::cancelCalibration() {
  std::lock_guard hold(lock_);
  calibrationEnd_.reset();
  calibrationDone_.reset();
}

std::optional<OskavelController::Calibration> OskavelController::calibration() {
  std::lock_guard hold(lock_);
  if (!calibrationEnd_) {
    return std::nullopt;
  }
  return Calibration{std::max(0.0, *calibrationEnd_ - now()), calibrationRaw_};
}

void OskavelController::setStrideLength(double meters) {
  std::lock_guard hold(lock_);
  stepEstimator_->setStrideLength(meters);
}

void OskavelController::setTravelScale(double scale) {
  std::lock_guard hold(lock_);
  stepEstimator_->setTravelScale(scale);
}

}  // namespace oskavel
