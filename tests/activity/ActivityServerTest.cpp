// The application's hub: its own session log and phone server in one directory.
#include <gtest/gtest.h>

#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/SyncServer.h"
#include "chair/protocol/StepEstimator.h"
#include "support/common/TempDir.h"
#include "support/platform/MemoryDefaults.h"
#include "support/platform/RecordingAdvertiser.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

// The setup is built once and used twice: first complete, then with its defaults removed, so the
// exception at the end can only come from that one change.
TEST(ActivityWithSyncServer, KeepsItsLogAndItsServerInTheGivenDirectory) {
  TempDir dir;
  MemoryDefaults defaults;
  Activity::ServerSetup setup;
  setup.defaults = &defaults;
  setup.steps = {StepEstimators::calibrationCadence};
  setup.directory = dir.path();
  setup.advertiser = std::make_shared<RecordingAdvertiser>(true);
  setup.installID = [] { return std::string("install-1"); };
  {
    // The inner scope destroys the hub, and with it the log it made itself, before the file is
    // read back below.
    auto hub = Activity::withSyncServer(setup);
    ASSERT_NE(hub->syncServer(), nullptr);
    EXPECT_FALSE(hub->syncServer()->isListening()) << "it listens only once started";
    hub->record(10, 5, 0, 3, 2.1, "CHAIR1", "leg-travel/3", Date{1741176005});
    hub->stop();
    // Events still queued at this point run while the hub exists, rather than after the scope has
    // destroyed it.
    processPendingEvents();
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "sessions.json"));
  SessionLog reloaded(dir.path() / "sessions.json");
  ASSERT_EQ(reloaded.all().size(), 1u);
  EXPECT_EQ(reloaded.all()[0].serial, "CHAIR1");

  // A setup without defaults is refused with a logic_error instead of being replaced by some
  // default store.
  setup.defaults = nullptr;
  EXPECT_THROW(Activity::withSyncServer(setup), std::logic_error);
}

}  // namespace
}  // namespace oskavel
