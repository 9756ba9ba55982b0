#include "support/secretservice/SecretServiceSession.h"

#include <gtest/gtest.h>

#include "support/common/Installed.h"

namespace oskavel {

void SecretServiceSession::start(Service service) {
  if (!SecretServiceDaemon::claimProcessBus()) {
    GTEST_SKIP() << "needs a process of its own (run through ctest)";
  }
  bus_ = std::make_unique<PrivateBus>(PrivateBus::Activation::none);
  OSKAVEL_SKIP_UNLESS_INSTALLED(bus_->running(), "dbus-daemon could not be started");
  SecretServiceDaemon::useAsSessionBus(*bus_);
  if (service == Service::running) {
    daemon_ = std::make_unique<SecretServiceDaemon>(*bus_);
    OSKAVEL_SKIP_UNLESS_INSTALLED(daemon_->running(),
                                  "gnome-keyring-daemon could not be started on a private bus");
  }
  ready_ = true;
}

}  // namespace oskavel
