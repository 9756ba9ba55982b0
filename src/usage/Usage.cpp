#include "usage/Usage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>
#include <system_error>

#include "platform/DataFile.h"
#include "platform/Defaults.h"
#include "platform/Notifier.h"

namespace oskavel {

namespace {

constexpr const char* markerName = "running";
const std::string reminderPrefix = "oskavel-reminder-";

std::optional<double> procUptime() {
  std::ifstream file("/proc/uptime");
  double seconds = 0;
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

// A present value that is not a bool reads as on.
bool switchValue(const Defaults& defaults, const std::string& key) {
  auto value = defaults.object(key);
  if (value && std::holds_alternative<bool>(*value)) {
    return std::get<bool>(*value);
  }
  return true;
}

std::function<std::unique_ptr<Usage>()>& sharedFactory() {
  static std::function<std::unique_ptr<Usage>()> make;
  return make;
}

}  // namespace

Usage::Usage(std::shared_ptr<UsageLog> log, Defaults& defaults, std::filesystem::path dataDirectory,
             Environment environment)
    : log_(std::move(log)),
      defaults_(defaults),
      directory_(std::move(dataDirectory)),
      marker_(directory_ / markerName),
      environment_(std::move(environment)) {
  if (!environment_.now) {
    environment_.now = [] { return std::chrono::system_clock::now(); };
  }
  if (!environment_.systemUptime) {
    environment_.systemUptime = procUptime;
  }
  if (!environment_.hour) {
    environment_.hour = localHour;
  }
  launchedAt_ = environment_.now();
  // Made off the main thread (a first count from the output thread): its timers and
  // queued calls belong on the main thread all the same.
  if (auto* app = QCoreApplication::instance(); app && thread() != app->thread()) {
    moveToThread(app->thread());
  }
}

Usage::~Usage() = default;

void Usage::configureShared(std::function<std::unique_ptr<Usage>()> make) {
  sharedFactory() = std::move(make);
}

Usage& Usage::shared() {
  static std::once_flag once;
  static std::unique_ptr<Usage> instance;
  std::call_once(once, [] {
    if (sharedFactory()) {
      instance = sharedFactory()();
    }
  });
  // Without a configured factory there is no usage service to hand out: a
  // programming error of the start-up, not something to paper over.
  if (!instance) {
    std::terminate();
  }
  return *instance;
}

double Usage::since(Date then, Date now) const {
  if (then == Date::min()) {
    return std::numeric_limits<double>::infinity();
  }
  return std::chrono::duration<double>(now - then).count();
}

void Usage::start(std::weak_ptr<UsageSource> controller) {
  controller_ = std::move(controller);
  if (canNotify()) {
    environment_.notifier->onClicked = [self = QPointer<Usage>(this)](const std::string& id) {
      if (self) {
        self->reminderClicked(id);
      }
    };
  }

  std::error_code error;
  pendingCrash_ = std::filesystem::exists(marker_, error);
  try {
    DataFile::createDirectories(directory_);
    DataFile::writeAtomically(marker_, "", 0600);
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
  if (defaults_.boolValue("relaunchAfterUpdate")) {
    defaults_.remove("relaunchAfterUpdate");
    return "update";
  }
  // A desktop session starting us at login is told apart only by the uptime: there
  // is no launch event that names the login item here.
  if (auto uptime = environment_.systemUptime(); uptime && *uptime < loginUptime) {
    return "login";
  }
  return "manual";
}

void Usage::recordLaunch() {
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
  if (!controller) {
    return;
  }
  const UsageFigures figures = controller->takeUsage();
  log_->addTime(figures.live, figures.moving, figures.game, figures.serial, now);
  if (recordActivity) {
    recordActivity({figures.live, figures.moving, figures.game, figures.steps, figures.meters,
                    figures.serial, controller->stepEstimatorID(), now});
  }

  const bool live = figures.live > 0;
  if (live && !lastLive_ && since(lastLiveAt_, now) > sessionGap) {
    log_->sessionStarted(now);
  }
  if (live) {
    lastLiveAt_ = now;
  }
  lastLive_ = live;

  if (since(lastNetworkCheck_, now) >= networkInterval) {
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
  std::filesystem::remove(marker_, error);
}

bool Usage::sharing() const {
  return switchValue(defaults_, "shareUsage");
}

void Usage::setSharing(bool on) {
  defaults_.set("shareUsage", on);
  if (on) {
    lastSend_ = Date::min();
  } else {
    log_->discardPending(environment_.now());
    log_->save();
  }
}

bool Usage::remindersOn() const {
  return switchValue(defaults_, "reminders");
}

void Usage::setRemindersOn(bool on) {
  defaults_.set("reminders", on);
}

bool Usage::remindersBlocked() const {
  return remindersOn() && notificationStatus_ == "denied";
}

ReminderPolicy::Topic Usage::topic() const {
  const Date now = environment_.now();
  std::vector<UsageHistory> history;
  for (const auto& day : log_->history(14, now)) {
    history.push_back(day.h);
  }
  return ReminderPolicy::topic(log_->streak(now), history);
}

void Usage::openNotificationSettings() {
  if (environment_.showNotificationHelp) {
    environment_.showNotificationHelp();
  }
}

double Usage::odds(Date now) const {
  const std::string today = log_->dayString(now);
  if (sharing()) {
    if (auto score = log_->score(); score && score->day >= UsageLog::add(today, -1)) {
      return score->value;
    }
  }
  const auto days = log_->history(8, now);
  if (days.size() > 1 && days[1].h.activeMinutes >= 1) {
    return 0.7;
  }
  int active = 0;
  for (size_t i = 1; i < days.size(); ++i) {
    active += days[i].h.activeMinutes >= 1 ? 1 : 0;
  }
  return active >= 3 ? 0.45 : 0.2;
}

void Usage::maybeRemind(Date now) {
  if (!canNotify()) {
    return;
  }
  // This decision goes by the status already held; the refresh serves the next one.
  const std::string status = notificationStatus_;
  refreshNotificationStatus();
  if (!remindersOn()) {
    return;
  }

  int activeDays = 0;
  for (const auto& day : log_->history(14, now)) {
    activeDays += day.h.activeMinutes >= 1 ? 1 : 0;
  }
  if (status == "notDetermined" && activeDays > 2 && !defaults_.boolValue("askedReminders")) {
    defaults_.set("askedReminders", true);
    environment_.notifier->requestAuthorization([self = QPointer<Usage>(this)](bool) {
      if (self) {
        self->refreshNotificationStatus();
      }
    });
    return;
  }

  const UsageDay today = log_->today(now);
  const bool authorized = status == "authorized" || status == "provisional";
  const bool remind = ReminderPolicy::shouldRemind(
      remindersOn(), authorized, environment_.hour(now), today.used(), today.remindersSent > 0,
      log_->remindersInLast(7, now), odds(now), log_->isChairNetwork(network_));
  if (!remind) {
    return;
  }
  const auto message = ReminderPolicy::message(topic());
  Notification notification{reminderPrefix + log_->dayString(now), message.title, message.body};
  environment_.notifier->add(
      notification, [self = QPointer<Usage>(this), now](std::optional<std::string> error) {
        if (!self || error) {
          return;  // not shown: nothing is counted, the next decision may try again
        }
        self->log_->reminderSent(now);
        self->log_->save();
      });
}

void Usage::refreshNotificationStatus() {
  if (!canNotify()) {
    return;
  }
  environment_.notifier->authorizationStatus(
      [self = QPointer<Usage>(this)](Notifier::Authorization authorization) {
        if (!self) {
          return;
        }
        switch (authorization) {
          case Notifier::Authorization::denied:
            self->notificationStatus_ = "denied";
            break;
          case Notifier::Authorization::authorized:
            self->notificationStatus_ = "authorized";
            break;
          case Notifier::Authorization::provisional:
            self->notificationStatus_ = "provisional";
            break;
          case Notifier::Authorization::notDetermined:
            self->notificationStatus_ = "notDetermined";
            break;
        }
      });
}

void Usage::reminderClicked(const std::string& identifier) {
  // Only our own reminders count as clicks.
  if (identifier.rfind(reminderPrefix, 0) != 0) {
    return;
  }
  const Date now = environment_.now();
  log_->reminderOpened(now);
  if (pendingEntry_ && since(launchedAt_, now) < clickCountsAsLaunch) {
    pendingEntry_ = "notification";
  } else {
    log_->launched("notification", false, now);
  }
  log_->save();
  if (onReminderClicked) {
    onReminderClicked();
  }
}

}  // namespace oskavel
