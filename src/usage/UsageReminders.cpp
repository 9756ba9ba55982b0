// The reminder side of the usage service: the decision every 900 s, the
// notification status, clicks on our reminders and the way to allow notifications.
#include <QPointer>

#include "platform/Defaults.h"
#include "platform/Notifier.h"
#include "settings/Preferences.h"
#include "usage/Usage.h"

namespace oskavel {

namespace {
// Both builds the identifier of a reminder and recognises it again in reminderClicked, so the two
// must keep sharing it.
const std::string reminderPrefix = "oskavel-reminder-";
}  // namespace

bool Usage::remindersOn() const {
  return Preferences::reminders.read(defaults_);
}

void Usage::setRemindersOn(bool on) {
  Preferences::reminders.write(defaults_, on);
}

// Only an explicit refusal blocks; a status not yet asked for or not yet known does not.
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

// Takes the stored score while sharing is on and the score dates from yesterday or later.
// Otherwise it estimates from the seven days before today: 0.7 if yesterday had an active minute,
// 0.45 with three or more active days, else 0.2.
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
  // Starts at 1 because index 0 is today, which is still running.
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
  // Permission is asked for once, after at least three active days among the last 14, today
  // included. The flag is written before the request, so a decision made while the answer is
  // outstanding does not ask again.
  if (status == "notDetermined" && activeDays > 2 && !Preferences::askedReminders.read(defaults_)) {
    Preferences::askedReminders.write(defaults_, true);
    environment_.notifier->requestAuthorization([self = QPointer<Usage>(this)](bool) {
      if (self) {
        self->refreshNotificationStatus();
      }
    });
    // No reminder in this round: the answer comes through the callback and serves a later
    // decision.
    return;
  }

  // A copy, so used() and remindersSent below come from the same moment.
  const UsageDay today = log_->today(now);
  const bool authorized = status == "authorized" || status == "provisional";
  const bool remind = ReminderPolicy::shouldRemind(
      remindersOn(), authorized, environment_.hour(now), today.used(), today.remindersSent > 0,
      log_->remindersInLast(7, now), odds(now), log_->isChairNetwork(network_));
  if (!remind) {
    return;
  }
  const auto message = ReminderPolicy::message(topic());
  // The day key in the identifier gives reminders of different days different identifiers.
  Notification notification{reminderPrefix + log_->dayString(now), message.title, message.body};
  // The guarded pointer turns empty when the service is destroyed, so a late answer does nothing.
  // The captured now books the reminder on the day of the decision, even if the answer comes after
  // midnight.
  environment_.notifier->add(
      notification, [self = QPointer<Usage>(this), now](std::optional<std::string> error) {
        if (!self || error) {
          return;  // not shown: nothing is counted, the next decision may try again
        }
        self->log_->reminderSent(now);
        self->log_->save();
      });
}

// The new status arrives through a callback, so code after the call must not count on
// notificationStatus_ being up to date.
void Usage::refreshNotificationStatus() {
  if (!canNotify()) {
    return;
  }
  environment_.notifier->authorizationStatus(
      [self = QPointer<Usage>(this)](Notifier::Authorization authorization) {
        Usage* usage = self.data();
        if (usage == nullptr) {
          return;
        }
        switch (authorization) {
          case Notifier::Authorization::denied:
            usage->notificationStatus_ = "denied";
            break;
          case Notifier::Authorization::authorized:
            usage->notificationStatus_ = "authorized";
            break;
          case Notifier::Authorization::provisional:
            usage->notificationStatus_ = "provisional";
            break;
          case Notifier::Authorization::notDetermined:
            usage->notificationStatus_ = "notDetermined";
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
  // A click soon after the start, with the launch entry still pending, relabels that entry instead
  // of logging a second launch. Later clicks are logged as launches of their own, marked as not
  // crashed.
  if (pendingEntry_ && since(launchedAt_, now) < clickCountsAsLaunch) {
    pendingEntry_ = "notification";
  } else {
    log_->launched("notification", false, now);
  }
  log_->save();
  // Runs last, once the click has been recorded and a save attempted.
  if (onReminderClicked) {
    onReminderClicked();
  }
}

}  // namespace oskavel
