#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace oskavel {

// A private D-Bus session bus for one test (dbus-daemon), stopped when the object
// goes. `running()` is false when no bus could be started; tests then skip.
class PrivateBus {
 public:
  // What the bus may start on demand: the services installed on this machine, as a
  // desktop session bus does, or none at all, so that only what the test starts is
  // there (a test of "no secret service" must not wake the installed keyring).
  enum class Activation { installedServices, none };

  explicit PrivateBus(Activation activation = Activation::installedServices);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return pid_ > 0; }
  // The bus address, for QDBusConnection::connectToBus or DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
  std::filesystem::path config_;  // the written configuration without service folders
};

}  // namespace oskavel
