#include "activity/Activity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "activity/SessionLog.h"
#include "platform/Defaults.h"
#include "settings/Preferences.h"

namespace oskavel {

void Activity::start(const std::string& estimator) {
  estimatorID_ = estimator;
  // The log may still be reading its file: the number it loaded is taken with the
  // first record, which waits for it anyway (loading is not a change to announce).
  sync_->start();
}

void Activity::stop() {
  log_.saveWhole();
  log_.flush();
  sync_->stop();
}

void Activity::record(double connected, double active, double game, int64_t steps, double meters,
                      const std::optional<std::string>& serial, const std::string& estimator,
                      Date now) {
  recordAndAnnounce(connected, active, game, steps, meters, serial, estimator, now);
  // Follows connected time, not movement: a linked chair nobody moves is still in use.
  const bool nowActive = connected > 0;
  if (nowActive != isActive_) {
    isActive_ = nowActive;
    sync_->announceState(nowActive);
    if (!nowActive) {
      log_.saveWhole();  // the chair stopped being used: the whole file holds the session
    }
  }
}

// Simulated use counts no game time, is logged under the estimator given to start(), and leaves
// isActive_ alone, so it does not report the chair as in use.
void Activity::recordSimulated(double connected, double active, int64_t steps, double meters,
                               const std::optional<std::string>& serial, Date now) {
  recordAndAnnounce(connected, active, 0, steps, meters, serial, estimatorID_, now);
}

void Activity::recordAndAnnounce(double connected, double active, double game, int64_t steps,
                                 double meters, const std::optional<std::string>& serial,
                                 const std::string& estimator, Date now) {
  if (!lastSeq_) {
    lastSeq_ = log_.seq();  // as loaded
  }
  log_.record(connected, active, game, steps, meters, serial, estimator, now);
  if (const int64_t seq = log_.seq(); seq != lastSeq_) {
    lastSeq_ = seq;
    sync_->announce(seq);
  }
  if (now - lastSave_ >= saveInterval) {
    lastSave_ = now;
    log_.save();  // hands the write to the log's own thread
  }
}

void Activity::insertSimulated(ChairSession session) {
  log_.insert(std::move(session));
  lastSeq_ = log_.seq();
  sync_->announce(*lastSeq_);
  log_.save();
}

void Activity::applyCalibration(double rawMeters, double seconds) {
  const double expectedSteps = seconds * steps_.calibrationCadence / 60;
  double perStep = rawMeters / expectedSteps;
  // A window of no length (or a figure that is not a number) measured nothing usable,
  // and must not land in the preferences.
  if (!(rawMeters > 0.2) || !(expectedSteps > 0) || std::isnan(perStep)) {
    lastCalibration_ =
        "Hardly any movement was measured. Try again, moving your legs as if walking.";
    return;
  }
  const PrefRange& accepted = Preferences::kneeTravelPerStep.range;
  perStep = std::clamp(perStep, accepted.min, accepted.max);
  Preferences::kneeTravelPerStep.write(defaults_, perStep);
  char text[96];
  std::snprintf(text, sizeof text, "Calibrated: %.1f cm of knee travel counts as one step.",
                perStep * 100);
  lastCalibration_ = text;
  if (onTravelScale) {
    onTravelScale(travelScale());
  }
}

void Activity::setStride(double meters) {
  if (!Preferences::strideLength.range.contains(meters)) {
    return;
  }
  if (std::fabs(meters - stride()) <= 0.001) {
    return;
  }
  Preferences::strideLength.write(defaults_, meters);
  const double scale = travelScale();
  mainQueue_([this, scale] {
    if (onTravelScale) {
      onTravelScale(scale);
    }
  });
  mainQueue_([this, meters] {
    if (onStride) {
      onStride(meters);
    }
  });
}

double Activity::stride() const {
  return Preferences::strideLength.read(defaults_);
}

double Activity::kneeTravelPerStep() const {
  return Preferences::kneeTravelPerStep.read(defaults_);
}

bool Activity::isCalibrated() const {
  return Preferences::kneeTravelPerStep.stored(defaults_).has_value();
}

}  // namespace oskavel
