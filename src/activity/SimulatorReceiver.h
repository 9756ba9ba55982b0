#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "base/Date.h"
#include "platform/NotificationBus.h"

namespace oskavel {

class Activity;
class Defaults;

// Lets a separate simulator program feed activity without a chair: ten-second records
// and whole past sessions, over notifications between the user's processes. Off unless
// the preference "SimulatorEnabled" is on (the application never writes it).
class SimulatorReceiver {
 public:
  static constexpr const char* ping = "ch.oskavel.simulator.ping";
  static constexpr const char* pong = "ch.oskavel.simulator.pong";
  static constexpr const char* record = "ch.oskavel.simulator.record";
  static constexpr const char* insert = "ch.oskavel.simulator.insert";

  // What the hook needs from parts above or beside it; the application wires them.
  struct Hooks {
    std::function<bool()> chairIsRunning;  // the device controller reports a running chair
    std::function<void()> syncChanged;     // the sync server's change callback
    std::function<void()> refreshAccount;  // upload the changed days at once
    std::function<Date()> clock = [] { return Date::now(); };
  };

  SimulatorReceiver(Activity& hub, NotificationBus& bus, const Defaults& defaults, Hooks hooks);
  ~SimulatorReceiver();
  SimulatorReceiver(const SimulatorReceiver&) = delete;
  SimulatorReceiver& operator=(const SimulatorReceiver&) = delete;

  static bool enabled(const Defaults& defaults);

  // Main thread. Once, and only with the preference on: observes ping, record and
  // insert, and posts one pong so a waiting simulator learns the application is there.
  void start();

 private:
  void answerPing();
  void onRecord(const std::optional<NotificationInfo>& info);
  void onInsert(const std::optional<NotificationInfo>& info);
  bool chairIsRunning() const;

  Activity& hub_;
  NotificationBus& bus_;
  const Defaults& defaults_;
  Hooks hooks_;
  bool started_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace oskavel
