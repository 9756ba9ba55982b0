/*
 * Gathers what the Activity window shows from the session log, the usage log, the phone pairing
 * and the chair. reload() reads all of them into fields and emits changed() if something differs;
 * the getters then work on those fields. Actions such as pair() or startCalibration() call their
 * source and reload at once, so the view doesn't wait for the next timer or event. The chair and
 * the usage log may be absent.
 */
#include "activity/window/ActivityModel.h"

#include <QTimer>
#include <chrono>
#include <map>

#include "activity/Activity.h"
#include "activity/ChairStats.h"
#include "activity/SessionLog.h"
#include "usage/UsageLog.h"

namespace oskavel {

namespace {

UsageLog::Date timePoint(Date date) {
  using namespace std::chrono;
  return UsageLog::Date(
      duration_cast<system_clock::duration>(duration<double>(date.secondsSince1970)));
}

}  // namespace

QString ActivityModel::rawValue(Metric metric) {
  return metric == Metric::minutes ? QStringLiteral("Minutes") : QStringLiteral("Steps");
}

ActivityModel::ActivityModel(Sources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), calibrationTimer_(new QTimer(this)) {
  // Runs from a calibration's start until the first reload that finds it over, window
  // open or not.
  calibrationTimer_->setInterval(calibrationIntervalMs);
  connect(calibrationTimer_, &QTimer::timeout, this, &ActivityModel::reload);
  // Fills the fields before anyone can connect to changed(), so a view has to read the model once
  // by itself.
  reload();
}

ActivityModel::~ActivityModel() = default;

std::vector<ChairDay> ActivityModel::readDays(Date now) const {
  std::vector<ChairDay> days = sources_.activity->log().days(dayCount, now, *sources_.calendar);
  if (!sources_.usage) {
    return days;
  }
  std::map<std::string, UsageHistory> history;
  for (const auto& entry : sources_.usage->history(dayCount, timePoint(now))) {
    history.emplace(entry.day, entry.h);  // the first entry of a key wins
  }
  if (history.empty()) {
    return days;
  }
  // Days before the chair kept sessions still have the usage log's minutes.
  for (ChairDay& day : days) {
    if (day.sessions != 0) {
      continue;
    }
    if (auto it = history.find(day.day); it != history.end()) {
      // The log counts minutes, ChairDay seconds, and moving includes the game time: 20 active and
      // 10 game minutes give 1800 s moving, 600 s of them game. The day's steps stay as they are.
      day.moving = (it->second.activeMinutes + it->second.gameMinutes) * 60;
      day.game = it->second.gameMinutes * 60;
    }
  }
  return days;
}

std::vector<ChairSession> ActivityModel::readSessions(Date now) const {
  std::vector<ChairSession> listed;
  for (ChairSession& session : sources_.activity->log().sessions(now - sessionSpan)) {
    // Leaves out sessions with under 30 s of movement, unless they have at least one step.
    if (session.moving() >= 30 || session.steps() > 0) {
      listed.push_back(std::move(session));
    }
  }
  if (listed.size() > static_cast<size_t>(sessionCount)) {
    // Cuts from the front, so the last sessionCount entries stay in the log's order.
    listed.erase(listed.begin(), listed.end() - sessionCount);
  }
  return listed;
}

void ActivityModel::reload() {
  const Date now = sources_.clock();
  // Each field takes what its source says now; the view is told only when one of
  // them changed, so a reload that finds nothing new costs no redraw.
  bool differs = false;
  auto take = [&differs](auto& field, auto value) {
    if (!(field == value)) {
      field = std::move(value);
      differs = true;
    }
  };
  take(days_, readDays(now));
  take(sessions_, readSessions(now));

  PhonePairing& phones = *sources_.phones;
  take(devices_, phones.devices());
  take(online_, phones.connectedDeviceIDs());
  take(code_, phones.pairingCode());
  take(listening_, phones.isListening());

  ActivityChair* chair = sources_.chair;
  // Without a chair there is no calibration and nothing is running.
  take(calibrating_, chair ? chair->calibration() : std::nullopt);
  take(calibrationResult_, sources_.activity->lastCalibration());
  take(calibrated_, sources_.activity->isCalibrated());
  take(chairConnected_, chair && chair->isRunning());

  if (!calibrating_) {
    calibrationTimer_->stop();
  }
  // The first reload reports even when all sources are empty and equal the fields' defaults.
  if (differs || !loaded_) {
    loaded_ = true;
    Q_EMIT changed();
  }
}

std::optional<Date> ActivityModel::nextChangeByTime() const {
  const Date now = sources_.clock();
  std::optional<Date> next;
  auto earliest = [&next, now](std::optional<Date> at) {
    // Times at or before now are passed over, so the answer lies ahead or is none.
    if (at && *at > now && (!next || *at < *next)) {
      next = at;
    }
  };
  if (auto tomorrow = sources_.calendar->adding(1, now)) {
    // Goes through the calendar instead of adding 86400 s, since a day with a clock change has 23
    // or 25 hours.
    earliest(sources_.calendar->startOfDay(*tomorrow));
  }
  for (const ChairSession& session : sessions_) {
    // From this time on the session is older than the span that readSessions() asks for.
    earliest(session.end + sessionSpan);
  }
  if (code_) {
    earliest(code_->expires);
  }
  return next;
}

void ActivityModel::setRange(int days) {
  // Only two ranges exist, and 22 is halfway: 21 gives 14, 22 gives 30. No reload is needed, as
  // shown() cuts its part from days_.
  range_ = days >= 22 ? 30 : 14;
  Q_EMIT changed();
}

void ActivityModel::setMetric(Metric metric) {
  metric_ = metric;
  Q_EMIT changed();
}

ChairDay ActivityModel::today() const {
  if (days_.empty()) {
    ChairDay empty;
    empty.date = sources_.clock();
    return empty;
  }
  // The last entry stands for today.
  return days_.back();
}

int ActivityModel::streak() const {
  return ChairStats::streak(days_);
}

std::vector<ChairDay> ActivityModel::shown() const {
  // With fewer days than the range all of them are shown; the limit keeps the start from falling
  // before the first.
  const size_t count = std::min(days_.size(), static_cast<size_t>(range_));
  return {days_.end() - static_cast<std::ptrdiff_t>(count), days_.end()};
}

double ActivityModel::value(const ChairDay& day) const {
  return metric_ == Metric::minutes ? day.moving / 60 : static_cast<double>(day.steps);
}

void ActivityModel::pair() {
  sources_.phones->openPairing();
  reload();
}

void ActivityModel::cancelPairing() {
  sources_.phones->closePairing();
  reload();
}

void ActivityModel::forget(const std::string& deviceID) {
  sources_.phones->forget(deviceID);
  reload();
}

void ActivityModel::startCalibration() {
  if (sources_.chair) {
    sources_.chair->startCalibration();
  }
  // Has to start before reload(), which stops it again if no calibration is open, as when there is
  // no chair.
  calibrationTimer_->start();
  reload();
}

void ActivityModel::cancelCalibration() {
  if (sources_.chair) {
    sources_.chair->cancelCalibration();
  }
  // Once the calibration is gone, this reload also stops the timer.
  reload();
}

bool ActivityModel::calibrationTimerRunning() const {
  return calibrationTimer_->isActive();
}

}  // namespace oskavel
