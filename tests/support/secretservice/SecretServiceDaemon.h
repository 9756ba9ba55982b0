#pragma once

#include <sys/types.h>

#include <string>

#include "support/common/TempDir.h"
#include "support/dbus/PrivateBus.h"

namespace oskavel {

// A real secret service for one test: gnome-keyring-daemon on a private bus, with a
// home and keyrings of its own in a temporary folder (its login keyring is created
// unlocked), stopped when the object goes. `running()` is false when the daemon is
// missing or did not claim the Secret Service's name in time; tests then skip.
// Needs a QCoreApplication (to watch the bus).
class SecretServiceDaemon {
 public:
  explicit SecretServiceDaemon(const PrivateBus& bus);
  ~SecretServiceDaemon();
  SecretServiceDaemon(const SecretServiceDaemon&) = delete;
  SecretServiceDaemon& operator=(const SecretServiceDaemon&) = delete;

  bool running() const { return running_; }

  // Makes the bus the session bus of the calling process (DBUS_SESSION_BUS_ADDRESS),
  // before anything in it has connected to one, and forgets the desktop, so that
  // libraries choosing a backend by desktop choose the Secret Service.
  static void useAsSessionBus(const PrivateBus& bus);
  // Secret-store libraries keep the first session bus they meet for the life of the
  // process, so only one test of a process may have a secret service of its own: true
  // for the first caller (ctest gives each test a process).
  static bool claimProcessBus();
  // Whether `name` has an owner on the bus, waiting up to `timeoutMs` for one.
  static bool waitForName(const PrivateBus& bus, const std::string& name, int timeoutMs = 30000);

 private:
  TempDir home_;
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace oskavel
