// The hub's constructors, and the application's hub with what it owns (the session
// log and the phone sync server).
#include <stdexcept>

#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/SyncServer.h"

namespace oskavel {

struct Activity::OwnedParts {
  // A long history is read on the log's own thread, off the start of the application.
  explicit OwnedParts(const std::filesystem::path& logFile)
      : log(logFile, SessionLog::Options{.loadInBackground = true, .read = {}}) {}

  SessionLog log;
  std::unique_ptr<SyncServer> server;  // after the log, which it reads until it stops
};

Activity::Activity(SessionLog& log, SyncAnnouncer& sync, Defaults& defaults, StepConstants steps,
                   MainQueue mainQueue)
    : log_(log),
      sync_(&sync),
      defaults_(defaults),
      steps_(steps),
      mainQueue_(std::move(mainQueue)) {}

Activity::Activity(std::unique_ptr<OwnedParts> parts, Defaults& defaults, StepConstants steps)
    : log_(parts->log),
      sync_(nullptr),
      defaults_(defaults),
      steps_(steps),
      mainQueue_(qtMainQueue(WithoutApplication::drop)),
      owned_(std::move(parts)) {}

Activity::~Activity() = default;

std::unique_ptr<Activity> Activity::withSyncServer(ServerSetup setup) {
  if (!setup.defaults) {
    throw std::logic_error("Activity::withSyncServer needs the preferences");
  }
  auto parts = std::make_unique<OwnedParts>(setup.directory / "sessions.json");
  OwnedParts& owned = *parts;
  std::unique_ptr<Activity> hub(new Activity(std::move(parts), *setup.defaults, setup.steps));

  SyncServer::Options options;
  options.storeURL = setup.directory / "paired.json";
  options.advertiser = std::move(setup.advertiser);
  options.installID = std::move(setup.installID);
  options.macName = std::move(setup.macName);
  // The server holds the hub; the hub uses the server only once started.
  owned.server = std::make_unique<SyncServer>(owned.log, *hub, std::move(options));
  hub->sync_ = owned.server.get();
  hub->syncServer_ = owned.server.get();
  return hub;
}

}  // namespace oskavel
