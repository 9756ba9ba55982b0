#pragma once

#include <fstream>
#include <string>

#include "support/common/ChildProcess.h"
#include "support/common/TempDir.h"

namespace oskavel {

// A private D-Bus session bus for one test (dbus-daemon), stopped when the object
// goes. `running()` is false when no bus could be started; tests then skip.
class PrivateBus {
 public:
  // What the bus may start on demand: nothing, so that only what the test starts is
  // there whatever this machine has installed (a test of "no notification service" must
  // not wake an installed one), or the services installed on this machine, as a desktop
  // session bus does, for a test of one that scripts/install-deps installs.
  enum class Activation { none, installedServices };

  explicit PrivateBus(Activation activation = Activation::none)
      : daemon_(AnnouncedChild::start({"dbus-daemon", configuration(activation), "--nofork",
                                       "--nopidfile", "--print-address=3"})) {}
  ~PrivateBus() { daemon_.stop(); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return daemon_.pid > 0; }
  // The bus address, for QDBusConnection::connectToBus or DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return daemon_.announced; }

 private:
  // The daemon's configuration argument; without activation, a session bus's
  // configuration without any service folder, written to a folder of its own.
  std::string configuration(Activation activation) {
    if (activation == Activation::installedServices) {
      return "--session";
    }
    auto path = folder_.path() / "bus.conf";
    std::ofstream(path) << "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:dir="
                        << folder_.path().string()
                        << "</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n";
    return "--config-file=" + path.string();
  }

  TempDir folder_;  // before the daemon: it must exist first and go last
  AnnouncedChild daemon_;
};

}  // namespace oskavel
