#pragma once

#include <sys/types.h>

#include <string>

namespace oskavel {

// A private D-Bus session bus for one test (dbus-daemon), stopped when the object
// goes. `running()` is false when no bus could be started; tests then skip.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return pid_ > 0; }
  // The bus address, for QDBusConnection::connectToBus or DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace oskavel
