#pragma once

#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "usage/ReminderPolicy.h"
#include "usage/UsageLog.h"
#include "usage/UsageSource.h"

class QTimer;

namespace oskavel {

class Defaults;
class KeyServer;
class MacInfo;
class Notifier;

// What the usage service needs from the system; every member has a working default.
struct UsageEnvironment {
  std::function<std::chrono::system_clock::time_point()> now;
  // Seconds since the system booted; none when unknown.
  std::function<std::optional<double>()> systemUptime;
  // Started by the desktop's autostart entry (its "--login" argument).
  bool launchedAtLogin = false;
  // The local hour (0 to 23) of a date.
  std::function<int(std::chrono::system_clock::time_point)> hour;
  // None: notifications are unavailable and nothing touches them.
  std::shared_ptr<Notifier> notifier;
  // The current network's fingerprint (a NetworkFingerprint's); none when there is
  // none.
  std::function<std::optional<std::string>()> networkFingerprint;
  // Where the statistics upload goes and the facts sent with it; both must outlive
  // the service's heartbeat. Without them nothing is uploaded and the days stay
  // pending.
  const KeyServer* keyServer = nullptr;
  const MacInfo* macInfo = nullptr;
  // Shows the user how to allow notifications (the status menu's call to action).
  std::function<void()> showNotificationHelp;
  // Runs a job off the main thread (the crash marker's way to the disk); none: on a
  // thread of Qt's global pool.
  std::function<void(std::function<void()>)> inBackground;
  std::chrono::milliseconds heartbeat{10000};
  std::chrono::milliseconds launchRecordDelay{3000};
};

// The process's usage service: owns the usage log and runs the ten-second heartbeat
// that drains the controller's usage into the log and hands it to activity
// tracking; records how the application was launched and whether the previous run
// crashed ("running" marker); sends reminders. Main thread, except `log()`, which
// the event poster counts into from the output thread.
class Usage : public QObject {
 public:
  using Date = std::chrono::system_clock::time_point;

  using Environment = UsageEnvironment;

  static constexpr double sessionGap = 120;
  static constexpr double loginUptime = 180;
  static constexpr double networkInterval = 300;
  static constexpr double saveInterval = 60;
  static constexpr double sendInterval = 3600;
  static constexpr double catchUpInterval = 300;
  static constexpr double reminderInterval = 900;
  static constexpr double clickCountsAsLaunch = 5;

  Usage(std::shared_ptr<UsageLog> log, Defaults& defaults, std::filesystem::path dataDirectory,
        Environment environment = {});
  ~Usage() override;

  const std::shared_ptr<UsageLog>& log() const { return log_; }
  const std::filesystem::path& markerPath() const { return marker_; }

  // Run on the main thread after the user clicked a reminder.
  std::function<void()> onReminderClicked;
  // Activity tracking's intake; none until activity tracking runs.
  ActivityRecorder recordActivity;

  // Once, after the controller has started.
  void start(std::weak_ptr<UsageSource> controller);
  // At termination, first: a last heartbeat, a save, the marker removed.
  void stop();
  // The heartbeat; the timer runs it every ten seconds.
  void tick();

  bool sharing() const;
  void setSharing(bool on);
  bool remindersOn() const;
  void setRemindersOn(bool on);
  bool remindersBlocked() const;
  ReminderPolicy::Topic topic() const;
  const std::string& notificationStatus() const { return notificationStatus_; }
  bool canNotify() const { return environment_.notifier != nullptr; }
  void openNotificationSettings();

  // Inspection.
  const std::optional<std::string>& pendingEntry() const { return pendingEntry_; }
  const std::optional<std::string>& network() const { return network_; }
  bool isRunning() const { return timer_ != nullptr; }
  bool sendingNow() const { return sendingNow_; }

 private:
  void heartbeat(Date now);
  void recordLaunch();
  std::string launchEntry();
  void send();
  void uploadAnswered(bool accepted, std::optional<double> score, Date builtAt);
  void maybeRemind(Date now);
  double odds(Date now) const;
  void refreshNotificationStatus();
  void reminderClicked(const std::string& identifier);
  double since(Date then, Date now) const;

  const std::shared_ptr<UsageLog> log_;
  Defaults& defaults_;
  const std::filesystem::path directory_;
  const std::filesystem::path marker_;
  Environment environment_;

  std::weak_ptr<UsageSource> controller_;
  QTimer* timer_ = nullptr;
  bool lastLive_ = false;
  Date lastLiveAt_ = Date::min();
  Date lastSend_ = Date::min();
  Date lastSave_ = Date::min();
  Date lastNetworkCheck_ = Date::min();
  Date lastReminderCheck_ = Date::min();
  bool sendingNow_ = false;
  std::optional<std::string> network_;
  std::string notificationStatus_ = "notDetermined";
  Date launchedAt_;
  std::optional<std::string> pendingEntry_;
  bool pendingCrash_ = false;
};

}  // namespace oskavel
