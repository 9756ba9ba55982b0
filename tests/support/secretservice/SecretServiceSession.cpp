/*
 * Starts the buses, the keyring daemon and the holding service in order of dependency, giving up
 * at the first step that cannot go on. A skip or failed assertion returns from `start()` alone,
 * not from the test body, so `ready_` is set last and tells the caller whether to continue.
 */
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
  } else if (service == Service::held) {
    realBus_ = std::make_unique<PrivateBus>(PrivateBus::Activation::none);
    OSKAVEL_SKIP_UNLESS_INSTALLED(realBus_->running(), "dbus-daemon could not be started");
    // The daemon goes on the second bus, because the held service takes the same name on the
    // session bus.
    daemon_ = std::make_unique<SecretServiceDaemon>(*realBus_);
    OSKAVEL_SKIP_UNLESS_INSTALLED(daemon_->running(),
                                  "gnome-keyring-daemon could not be started on a private bus");
    held_ = std::make_unique<HeldSecretService>(bus_->address(), realBus_->address());
    ASSERT_TRUE(held_->start()) << "the held secret service could not claim its name";
  }
  ready_ = true;
}

}  // namespace oskavel
