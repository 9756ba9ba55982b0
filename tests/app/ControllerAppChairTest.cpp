/*
 * Checks a ControllerAppChair from start() to stop() against three sources: the built-in demo, no
 * chair at all, and an emulated chair heard over UDP. State is read by polling snapshot(), and
 * usage by repeated takeUsage() calls. The Wi-Fi test also passes its snapshot on to
 * StatusMenu::build(), so the connection is checked up to the menu's text.
 */
#include "app/ControllerAppChair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "chair/controller/ControllerRig.h"
#include "chair/controller/OskavelController.h"
#include "engine/core/Engine.h"
#include "support/chair/ChairEmulator.h"
#include "support/chair/ChairUdp.h"
#include "support/common/ReservedPort.h"
#include "support/common/TempDir.h"
#include "support/engine/RecordingSink.h"
#include "support/platform/MemoryDefaults.h"
#include "support/qt/SpinUntil.h"

namespace oskavel::test {
namespace {

class ControllerAppChairTest : public ::testing::Test {
 protected:
  // Each test starts from these options and overrides what it needs. The empty serial list keeps
  // the machine's own ports out of the result.
  OskavelControllerOptions options(bool demo) {
    OskavelControllerOptions o;
    o.demo = demo;
    o.gameBridgePort = 0;
    o.udpPort = 0;
    o.serialCandidates = [] { return std::vector<std::string>{}; };
    return o;
  }

  TempDir dir;
  MemoryDefaults defaults;
  // The controller works on this very object, as the withEngine() check shows. Being a fixture
  // member, it outlives the controllers, which are locals of the tests.
  Engine engine;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(ControllerAppChairTest, DemoRunsWithItsStepNamedAndItsUsageDrained) {
  engine.sink = sink;
  ControllerAppChair appChair(engine, defaults, dir.path(), options(true));
  int changes = 0;
  appChair.setOnChange([&] { ++changes; });
  appChair.start();
  ASSERT_TRUE(
      spinUntil([&] { return appChair.snapshot().status == MenuSnapshot::Status::running; }));
  const ChairSnapshot snapshot = appChair.snapshot();
  EXPECT_TRUE(snapshot.isDemo);
  EXPECT_EQ(snapshot.label, "Oskavel");
  EXPECT_TRUE(snapshot.demoActivity.has_value());
  EXPECT_EQ(snapshot.gameClients, 0);
  EXPECT_FALSE(appChair.stepEstimatorID().empty());

  ASSERT_TRUE(spinUntil([&] { return changes > 0; })) << "changes reach the appChair";
  UsageFigures total;
  // A poll without usage adds 0 and the wait goes on; the first live figure above 0 ends it. The
  // serial is checked on every poll, not just the last.
  ASSERT_TRUE(spinUntil([&] {
    const auto figures = appChair.takeUsage();
    total.live += figures.live;
    EXPECT_FALSE(figures.serial) << "demo usage carries no serial";
    return total.live > 0;
  }));
  appChair.stop();
}

TEST_F(ControllerAppChairTest, WithoutAChairItSearches) {
  ControllerAppChair appChair(engine, defaults, dir.path(), options(false));
  appChair.start();
  const ChairSnapshot snapshot = appChair.snapshot();
  EXPECT_EQ(snapshot.status, MenuSnapshot::Status::searching);
  EXPECT_FALSE(snapshot.isDemo);
  EXPECT_FALSE(snapshot.demoActivity);
  // Without a chair or demo the figures must equal a default-built UsageFigures, so searching
  // counts as no use.
  EXPECT_EQ(appChair.takeUsage(), UsageFigures{});
  bool ran = false;
  appChair.withEngine([&](Engine& e) { ran = &e == &engine; });
  EXPECT_TRUE(ran);
  appChair.stop();
}

TEST_F(ControllerAppChairTest, AChairHeardOverWifiIsConnectedOnWifi) {
  OskavelControllerOptions o = options(false);
  // The controller and the sender must use the same port number, so it is picked once here and
  // reaches both through o.udpPort.
  ReservedPort udpPort(ReservedPort::Protocol::udp);
  o.udpPort = udpPort.port();
  ControllerAppChair appChair(engine, defaults, dir.path(), o);
  ChairEmulator chair(ControllerRig::chairOf("plain"));
  ChairUdp udp(o.udpPort);
  // The chair's clock starts with the test: its frames are due from 0 on, so a clock
  // since boot would have it send every frame of the machine's uptime at once.
  const auto started = std::chrono::steady_clock::now();
  appChair.start();
  ASSERT_TRUE(spinUntil([&] {
    // The emulator is given seconds since started: a poll a quarter of a second in calls
    // advanceTo(0.25), and the records then taken are sent at once.
    chair.advanceTo(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    udp.sendRecords(chair.takeRecords());
    return appChair.snapshot().status == MenuSnapshot::Status::running;
  }));
  const ChairSnapshot snapshot = appChair.snapshot();
  EXPECT_TRUE(snapshot.onWifi);
  EXPECT_FALSE(snapshot.wifiBusy);

  // Only the status, label and Wi-Fi flag are carried over; the other menu fields keep their
  // defaults. The title is matched whole, at any position in the menu.
  MenuSnapshot menu;
  menu.status = snapshot.status;
  menu.label = snapshot.label;
  menu.onWifi = snapshot.onWifi;
  const std::vector<MenuItem> items = StatusMenu::build(menu);
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const MenuItem& item) {
    return item.title == "Connected: Oskavel (Wi-Fi)";
  }));
  appChair.stop();
}

TEST_F(ControllerAppChairTest, AWifiScriptUnderWayIsBusy) {
  ControllerAppChair appChair(engine, defaults, dir.path(), options(false));
  appChair.start();
  EXPECT_FALSE(appChair.snapshot().wifiBusy);
  // Asking to turn Wi-Fi off makes the chair busy at once, even with none connected, so the
  // snapshot is read without polling.
  appChair.controller().turnOffWifi();  // waits for a chair on the cable
  EXPECT_TRUE(appChair.snapshot().wifiBusy);
  EXPECT_FALSE(appChair.snapshot().onWifi);
  appChair.stop();
}

}  // namespace
}  // namespace oskavel::test
