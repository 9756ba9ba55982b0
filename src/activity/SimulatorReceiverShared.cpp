// The process's one simulator hook, listening on the user's session bus.
#include <QDBusConnection>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "activity/Activity.h"
#include "activity/SimulatorReceiver.h"
#include "activity/SyncServer.h"
#include "platform/linux/DBusNotificationBus.h"

namespace oskavel {

namespace {

struct Setup {
  const Defaults* defaults = nullptr;
  SimulatorReceiver::Hooks hooks;
};

std::mutex setupLock;
std::optional<Setup> sharedSetup;

}  // namespace

void SimulatorReceiver::configureShared(const Defaults* defaults, Hooks hooks) {
  std::lock_guard lock(setupLock);
  sharedSetup = Setup{defaults, std::move(hooks)};
}

SimulatorReceiver& SimulatorReceiver::shared() {
  // Runs once even when threads arrive together. If it throws, the static stays uninitialised and
  // the next call tries again; after it succeeds, a new configuration has no effect.
  static SimulatorReceiver* const shared = [] {
    Setup setup;
    {
      std::lock_guard lock(setupLock);
      if (!sharedSetup || !sharedSetup->defaults) {
        throw std::logic_error(
            "SimulatorReceiver::configureShared must come before SimulatorReceiver::shared");
      }
      // Copied so that the lock is released before the hub and the bus are set up.
      setup = *sharedSetup;
    }
    Activity& hub = Activity::shared();
    // A supplied callback is kept. The default looks up the server at each call, so one that
    // appears or goes later is handled.
    if (!setup.hooks.syncChanged) {
      setup.hooks.syncChanged = [&hub] {
        if (SyncServer* server = hub.syncServer(); server && server->onChange) {
          server->onChange();
        }
      };
    }
    // Static because the receiver keeps only a reference to the bus, which must outlast this
    // lambda.
    static DBusNotificationBus bus(QDBusConnection::sessionBus());
    return new SimulatorReceiver(hub, bus, *setup.defaults, std::move(setup.hooks));
  }();
  return *shared;
}

}  // namespace oskavel
