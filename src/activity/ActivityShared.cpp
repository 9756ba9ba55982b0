// The process's one activity hub and what it owns: the session log and the phone
// sync server.
#include <mutex>
#include <optional>
#include <stdexcept>

#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/SyncServer.h"
#include "chair/keys/KeyStore.h"
#include "chair/protocol/StepEstimator.h"
#include "platform/linux/AvahiServiceAdvertiser.h"

namespace oskavel {

namespace {

std::mutex setupLock;
std::optional<Activity::SharedSetup> sharedSetup;

}  // namespace

struct SharedActivity {
  explicit SharedActivity(const Activity::SharedSetup& setup)
      : log(KeyStore::defaultDirectory() / "sessions.json"),
        hub(log, server, *setup.defaults,
            {StepEstimators::defaultStride, StepEstimators::defaultScale,
             StepEstimators::calibrationCadence},
            qtMainQueue(WithoutApplication::drop)),
        server(log, hub, serverOptions(setup)) {
    hub.syncServer_ = &server;
  }

  static SyncServer::Options serverOptions(const Activity::SharedSetup& setup) {
    SyncServer::Options options;
    options.storeURL = KeyStore::defaultDirectory() / "paired.json";
    options.advertiser = std::make_shared<AvahiServiceAdvertiser>();
    options.installID = setup.installID;
    options.macName = setup.macName;
    return options;
  }

  SessionLog log;
  Activity hub;  // holds the server by reference; it uses it only once started
  SyncServer server;
};

void Activity::configureShared(SharedSetup setup) {
  std::lock_guard lock(setupLock);
  sharedSetup = std::move(setup);
}

Activity& Activity::shared() {
  static SharedActivity* const shared = [] {
    std::lock_guard lock(setupLock);
    if (!sharedSetup || !sharedSetup->defaults) {
      throw std::logic_error("Activity::configureShared must come before Activity::shared");
    }
    return new SharedActivity(*sharedSetup);  // never destroyed: the process ends after stop
  }();
  return shared->hub;
}

}  // namespace oskavel
