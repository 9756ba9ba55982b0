#pragma once

#include <optional>
#include <string>

#include "chair/wifi/WifiSetupState.h"

namespace oskavel {

class Defaults;
class KeychainQueue;
class SettingsChair;

// The status timer's part of the chair's Wi-Fi: the turn-off that waited for the
// cable, and the end of a set-up started from the Wi-Fi tab, whose password is kept
// here, in memory only, until the set-up has worked, then handed to the secret store's
// queue. Main thread.
class WifiBookkeeping {
 public:
  struct Pending {
    std::string ssid;
    std::string password;
  };

  // Without the secret store's queue no password is saved.
  WifiBookkeeping(Defaults& defaults, KeychainQueue* secrets)
      : defaults_(defaults), secrets_(secrets) {}

  // The network of the set-up the Wi-Fi tab just started: its end is acted on even
  // when it comes before the timer has seen it running.
  void setPending(Pending pending) {
    pending_ = std::move(pending);
    lastState_ = WifiSetupState::running();
  }

  // One pass of the timer: a pending turn-off is sent once the cable allows it, and
  // a new set-up state is acted on once. True when a set-up has just succeeded (the
  // Wi-Fi tab then lists its network: a read queued after the save sees it).
  bool pass(SettingsChair& chair);

 private:
  Defaults& defaults_;
  KeychainQueue* secrets_;
  std::optional<Pending> pending_;
  WifiSetupState lastState_;
};

}  // namespace oskavel
