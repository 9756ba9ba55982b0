#pragma once

#include <string>

#include "support/common/ChildProcess.h"

namespace oskavel {

// A private D-Bus session bus for one test (dbus-daemon), stopped when the object
// goes. `running()` is false when no bus could be started; tests then skip.
class PrivateBus {
 public:
  PrivateBus()
      : daemon_(AnnouncedChild::start(
            {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"})) {}
  ~PrivateBus() { daemon_.stop(); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return daemon_.pid > 0; }
  // The bus address, for QDBusConnection::connectToBus or DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return daemon_.announced; }

 private:
  AnnouncedChild daemon_;
};

}  // namespace oskavel
