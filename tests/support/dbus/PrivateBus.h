#pragma once

#include <sys/types.h>

#include <string>

#include "support/common/TempDir.h"

namespace oskavel {

// A D-Bus daemon of one test's own, listening on a socket in a temporary folder and
// stopped when the object goes. It starts no services by itself (no service folders),
// so only what the test starts is on it. `running()` is false when dbus-daemon is
// missing or would not start; tests then skip.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return pid_ > 0; }
  // The address for DBUS_SESSION_BUS_ADDRESS or QDBusConnection::connectToBus.
  const std::string& address() const { return address_; }

  // Makes this bus the session bus of the calling process (DBUS_SESSION_BUS_ADDRESS),
  // before anything in it has connected to one; also forgets the desktop, so
  // libraries that choose a backend by desktop choose the Secret Service.
  void becomeSessionBus() const;

  // Whether `name` has an owner on the bus, waiting up to `timeoutMs` for one.
  // Needs a QCoreApplication.
  bool waitForName(const std::string& name, int timeoutMs = 10000) const;

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace oskavel
