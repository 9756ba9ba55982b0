// The output thread (120 Hz engine output and a pass after every frame, usage
// counters, game frames; parked while there is nothing to do or the chair sits still),
// step counting and the calibration window.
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

void OskavelController::wakeOutputForFrame() {
  // A 120 Hz pass due within a quarter period serves the frame itself: a pass of its
  // own would cost a wake-up for at most that much sooner output.
  constexpr auto servedBySchedule = static_cast<int64_t>(outputPeriod / 4 * 1e9);
  if (nextPassNs_.load() - monotonicNs() > servedBySchedule) {
    outputWake_.raise();
  }
}

bool OskavelController::serveFramesWhileQuiet(double time) {
  if (!quietParked_) {
    return false;
  }
  if (!engine_.isQuiet()) {
    quietParked_ = false;
    outputWake_.raise();
    return true;
  }
  // As the passes would have: a chair that had gone quiet adds no time.
  const double since = time - quietSince_;
  if (since < liveAge) {
    usageLive_ += std::min(since, longestStep);
  }
  quietSince_ = time;
  return true;
}

void OskavelController::resumeFromQuiet(OutputState& state) {
  std::lock_guard hold(lock_);
  quietParked_ = false;
  state.previous = quietSince_;  // the reader counted the time until then
}

void OskavelController::tickLoop() {
  OutputState state(now());
  PeriodicDeadline deadline(outputPeriod);
  bool resumed = false;
  while (running_) {
    // Besides the 120 Hz passes, a pass as soon as the reader has handled a frame, so
    // that the frame's keys and clicks go out without waiting for the next one.
    nextPassNs_ = deadline.upcomingNs();
    bool onSchedule = !resumed && deadline.sleepUntilNext(outputWake_);
    resumed = false;
    // Before this pass takes the lock: a frame handled from now on is past what the
    // pass will see, and gets a pass of its own unless the next one is close.
    nextPassNs_ = deadline.upcomingNs();
    if (!running_) {
      break;
    }
    // The bridge's counts are read before the controller's lock is taken, and its
    // broadcast made after it is released: the two locks are never held together.
    int clients = gameBridge_->clientCount();
    int playing = gameBridge_->playingCount();
    if (options_.onOutputPass) {
      options_.onOutputPass(onSchedule);
    }
    OutputPass pass = outputPass(state, now(), clients, playing, onSchedule);
    if (pass.gameFrame) {
      gameBridge_->broadcast(std::move(*pass.gameFrame));
    }
    if (pass.idle && running_) {
      // Parked until a frame, a game or a stop wakes it. A parked loop counts no
      // time: its first pass is as if the one before had just been.
      nextPassNs_ = parked;
      outputWake_.wait();
      deadline.restart();
      state.previous = now();
      resumed = true;  // what woke it is served at once
    } else if (pass.quiet && running_) {
      // Parked until a frame moves the engine, a game or a stop wakes it; the reader
      // counts the live time of the frames in between.
      outputWake_.wait();
      deadline.restart();
      resumeFromQuiet(state);
      resumed = true;
    }
  }
  // Nothing may stay pressed once output ends.
  if (state.previousTicked) {
    std::lock_guard hold(lock_);
    engine_.releaseAll();
  }
}

OskavelController::OutputPass OskavelController::outputPass(OutputState& state, double time,
                                                            int clients, int playing,
                                                            bool onSchedule) {
  double dt = time - state.previous;
  state.previous = time;
  std::lock_guard hold(lock_);
  engine_.setGameMode(playing > 0);
  double age = time - lastFrame_;
  // Once stopped, nothing is pressed any more: a pass already under way when stop
  // came lets go instead of ticking.
  bool live = age < liveAge && running_;
  bool ticked = false;
  if (live) {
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
  if (onSchedule) {
    engine_.endOutputPeriod();
  }
  OutputPass pass;
  // With nothing held (released just above) and nobody to feed, only a frame or a
  // game can give the loop work again; the demo feeds it all the time anyway.
  pass.idle = !live && clients <= 0 && !demo_;
  // A chair sitting still needs no passes either: the 120 Hz schedule waits for a frame
  // that moves the engine. The period in course ends here.
  pass.quiet = ticked && clients <= 0 && !demo_ && engine_.isQuiet();
  if (pass.quiet) {
    if (!onSchedule) {
      engine_.endOutputPeriod();
    }
    nextPassNs_ = parked;
    quietParked_ = true;
    quietSince_ = time;
  }
  // Games get a frame on every second pass of the 120 Hz ones, about 60 a second,
  // however many frames come in between.
  if (clients <= 0 || !onSchedule || ++state.clientPasses % 2 != 0) {
    return pass;
  }
  std::optional<std::vector<std::string>> wasd;
  if (engine_.mode() == Mode::wasd) {
    wasd = wasdNames(engine_);
  }
  pass.gameFrame =
      GameBridge::payload(time - state.start, live, engine_.isMuted(), engine_.isRecentering(),
                          engine_.values(), engine_.rawAxes(), wasd);
  return pass;
}

OskavelController::Usage OskavelController::takeUsage() {
  std::lock_guard hold(lock_);
  Usage usage{usageLive_,  usageMoving_, usageGame_,
              usageSteps_, usageMeters_, demo_ ? std::nullopt : serial_};
  usageLive_ = usageMoving_ = usageGame_ = usageMeters_ = 0;
  usageSteps_ = 0;
  return usage;
}

void OskavelController::countSteps(double time) {
  const auto& shells = engine_.shells();
  if (shells.size() != 7) {
    stepEstimator_->reset();
    return;
  }
  // One sample kept from frame to frame: its copy of the axes reuses the last one's
  // nodes instead of allocating them for every frame.
  MovementSample& sample = stepSample_;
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
