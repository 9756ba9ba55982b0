/*
 * Runs the usage service from launch to shutdown. start() reads the marker left by the previous
 * run, places its own and sets a repeating timer; each heartbeat then drains the controller's
 * figures into the log and does whichever slower jobs have come due, such as saving, checking the
 * network, uploading and reminding. Each job remembers when it last ran, and Date::min() stands
 * for never. stop() takes a last heartbeat before it removes the marker.
 */
#include "usage/Usage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/DataFile.h"
#include "platform/Defaults.h"
#include "platform/Notifier.h"
#include "settings/Preferences.h"

namespace oskavel {

namespace {

constexpr const char* markerName = "running";

std::optional<double> procUptime() {
  std::ifstream file("/proc/uptime");
  double seconds = 0;
  // A file that cannot be opened or parsed yields none, which launchEntry() does not count as a
  // recent boot.
  if (file >> seconds && std::isfinite(seconds)) {
    return seconds;
  }
  return std::nullopt;
}

int localHour(Usage::Date date) {
  const std::time_t time = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  localtime_r(&time, &local);
  return local.tm_hour;
}

}  // namespace

Usage::Usage(std::shared_ptr<UsageLog> log, Defaults& defaults, std::filesystem::path dataDirectory,
             Environment environment)
    : log_(std::move(log)),
      defaults_(defaults),
      directory_(std::move(dataDirectory)),
      marker_(directory_ / markerName),
      environment_(std::move(environment)) {
  // Empty members are filled in here, so the rest of the class can call these four without
  // checking; the notifier and the fingerprint stay optional.
  if (!environment_.now) {
    environment_.now = [] { return std::chrono::system_clock::now(); };
  }
  if (!environment_.systemUptime) {
    environment_.systemUptime = procUptime;
  }
  if (!environment_.hour) {
    environment_.hour = localHour;
  }
  if (!environment_.inBackground) {
    environment_.inBackground = [](std::function<void()> job) {
      QThreadPool::globalInstance()->start(std::move(job));
    };
  }
  launchedAt_ = environment_.now();
  // Made off the main thread (a first count from the output thread): its timers and
  // queued calls belong on the main thread all the same.
  if (auto* app = QCoreApplication::instance(); app && thread() != app->thread()) {
    moveToThread(app->thread());
  }
}

Usage::~Usage() = default;

double Usage::since(Date then, Date now) const {
  // Infinity makes a job that never ran due at once, whatever its interval. Subtracting
  // Date::min() would overflow the clock's integer count instead.
  if (then == Date::min()) {
    return std::numeric_limits<double>::infinity();
  }
  return std::chrono::duration<double>(now - then).count();
}

void Usage::start(std::weak_ptr<UsageSource> controller) {
  controller_ = std::move(controller);
  if (canNotify()) {
    // The notifier is shared and may outlive this object; the guarded pointer turns a late click
    // into nothing.
    environment_.notifier->onClicked = [self = QPointer<Usage>(this)](const std::string& id) {
      if (self) {
        self->reminderClicked(id);
      }
    };
  }

  std::error_code error;
  // Must be read before the new marker is placed, or every start would look like one after a
  // crash.
  pendingCrash_ = std::filesystem::exists(marker_, error);
  try {
    DataFile::createDirectories(directory_);
    // In place at once, so that a crash from here on shows at the next start; only a
    // power cut needs it on the disk, and that wait is not the main thread's.
    DataFile::placeMarker(marker_, 0600);
    environment_.inBackground([marker = marker_] { DataFile::flush(marker); });
  } catch (const std::system_error&) {
    // Crash detection then follows whether the marker exists at the next start.
  }

  pendingEntry_ = launchEntry();
  QTimer::singleShot(environment_.launchRecordDelay, this, [this] { recordLaunch(); });

  timer_ = new QTimer(this);
  timer_->setInterval(environment_.heartbeat);
  connect(timer_, &QTimer::timeout, this, [this] { tick(); });
  timer_->start();

  if (canNotify()) {
    refreshNotificationStatus();
  }
}

std::string Usage::launchEntry() {
  // Removed as it is read, so one update explains one start. It outranks login, which outranks
  // manual.
  if (Preferences::relaunchAfterUpdate.read(defaults_)) {
    Preferences::relaunchAfterUpdate.remove(defaults_);
    return "update";
  }
  // The autostart entry says so; without it, a start soon after boot counts as one.
  if (environment_.launchedAtLogin) {
    return "login";
  }
  if (auto uptime = environment_.systemUptime(); uptime && *uptime < loginUptime) {
    return "login";
  }
  return "manual";
}

void Usage::recordLaunch() {
  // The entry is cleared once taken, so a launch is logged at most once.
  if (!pendingEntry_) {
    return;
  }
  const std::string entry = *pendingEntry_;
  pendingEntry_.reset();
  log_->launched(entry, pendingCrash_, environment_.now());
  log_->save();
}

void Usage::tick() {
  heartbeat(environment_.now());
}

void Usage::heartbeat(Date now) {
  auto controller = controller_.lock();
  // With the controller gone the whole beat is skipped, including saves and reminders; stop()
  // therefore saves for itself.
  if (!controller) {
    return;
  }
  // Taking the figures drains them, so this one copy has to serve both the log and activity
  // tracking.
  const UsageFigures figures = controller->takeUsage();
  log_->addTime(figures.live, figures.moving, figures.game, figures.serial, now);
  if (recordActivity) {
    recordActivity({figures.live, figures.moving, figures.game, figures.steps, figures.meters,
                    figures.serial, controller->stepEstimatorID(), now});
  }

  const bool live = figures.live > 0;
  // A session starts when use resumes after more than 120 seconds: a pause of 90 continues the old
  // one, a pause of 130 opens a new one. The test must come before lastLiveAt_ is moved to now.
  if (live && !lastLive_ && since(lastLiveAt_, now) > sessionGap) {
    log_->sessionStarted(now);
  }
  if (live) {
    lastLiveAt_ = now;
  }
  lastLive_ = live;

  if (since(lastNetworkCheck_, now) >= networkInterval) {
    // The first check has no earlier one to measure from, and since() would give infinity, so it
    // counts as 10 seconds.
    const double seconds = lastNetworkCheck_ == Date::min() ? 10 : since(lastNetworkCheck_, now);
    lastNetworkCheck_ = now;
    network_ = environment_.networkFingerprint ? environment_.networkFingerprint() : std::nullopt;
    log_->seeNetwork(network_, seconds, live, now);
  }

  if (since(lastSave_, now) >= saveInterval) {
    lastSave_ = now;
    log_->save();
  }

  if (sharing() && !sendingNow_) {
    bool due = since(lastSend_, now) >= sendInterval;
    // Uploads are normally an hour apart, but a day already over need not wait that long: 10
    // minutes after the last send, a pending entry for yesterday makes one due, while entries for
    // today alone do not.
    if (!due && since(lastSend_, now) >= catchUpInterval) {
      const std::string today = log_->dayString(now);
      for (const auto& day : log_->pendingDays(now)) {
        due = due || day.day < today;
      }
    }
    if (due) {
      send();
    }
  }

  if (since(lastReminderCheck_, now) >= reminderInterval) {
    lastReminderCheck_ = now;
    maybeRemind(now);
  }
}

void Usage::stop() {
  heartbeat(environment_.now());
  log_->save();
  std::error_code error;
  // Removed last, so a crash during the final heartbeat or save still shows at the next start.
  std::filesystem::remove(marker_, error);
}

bool Usage::sharing() const {
  return Preferences::shareUsage.read(defaults_);
}

void Usage::setSharing(bool on) {
  Preferences::shareUsage.write(defaults_, on);
  if (on) {
    // Forgetting the last send makes an upload due at the next heartbeat instead of up to an hour
    // later.
    lastSend_ = Date::min();
  } else {
    // Days gathered but not yet sent are dropped, and saved as dropped, so turning sharing on
    // again does not upload them.
    log_->discardPending(environment_.now());
    log_->save();
  }
}

}  // namespace oskavel
