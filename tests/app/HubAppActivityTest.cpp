// The hub as the services meet it: a record that changed the session log reaches the
// Activity window through the change callback; an idle heartbeat does not.
#include "app/HubAppActivity.h"

#include <gtest/gtest.h>

#include "activity/Activity.h"
#include "activity/SyncServer.h"
#include "chair/protocol/StepEstimator.h"
#include "support/common/TempDir.h"
#include "support/platform/MemoryDefaults.h"
#include "support/platform/RecordingAdvertiser.h"

namespace oskavel::test {
namespace {

TEST(HubAppActivity, ARecordThatChangedTheLogTellsTheActivityWindow) {
  TempDir dir;
  MemoryDefaults defaults;
  Activity::ServerSetup setup;
  setup.defaults = &defaults;
  setup.steps = {StepEstimators::calibrationCadence};
  setup.directory = dir.path();
  setup.advertiser = std::make_shared<RecordingAdvertiser>(true);
  setup.installID = [] { return std::string("install-1"); };
  auto hub = Activity::withSyncServer(setup);
  HubAppActivity link(*hub);
  int told = 0;
  link.setOnSyncChange([&told] { ++told; });
  ActivityFigures figures;
  figures.now = std::chrono::system_clock::time_point(std::chrono::seconds(1741176005));
  figures.estimator = "leg-travel/3";
  link.record(figures);
  EXPECT_EQ(told, 0) << "an idle heartbeat changes nothing";
  figures.connected = 10;
  figures.active = 5;
  figures.serial = "CHAIR1";
  link.record(figures);
  EXPECT_EQ(told, 1) << "the chair's use shows";
  hub->stop();
}

}  // namespace
}  // namespace oskavel::test
