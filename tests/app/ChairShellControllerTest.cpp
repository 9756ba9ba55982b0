/*
 * Runs a ChairShellController on the fixture's Engine and checks what comes out through
 * snapshot(), takeUsage(), withEngine() and the change callback. Each test builds its controller
 * from options(), calls start(), then reads or polls, and calls stop() at its end. The demo test
 * needs no input, while the Wi-Fi test plays the chair itself, sending an emulator's records by
 * UDP until the status turns running.
 */
#include "app/ChairShellController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "chair/controller/ControllerRig.h"
#include "chair/controller/OskavelController.h"
#include "engine/core/Engine.h"
#include "support/chair/ChairEmulator.h"
#include "support/chair/ChairUdp.h"
#include "support/common/TempDir.h"
#include "support/engine/RecordingSink.h"
#include "support/platform/MemoryDefaults.h"
#include "support/qt/SpinUntil.h"

namespace oskavel::test {
namespace {

class ChairShellControllerTest : public ::testing::Test {
 protected:
  // With no serial candidates, a chair plugged into the machine that runs the tests is not found
  // by cable, which the searching and Wi-Fi tests count on.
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
  Engine engine;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(ChairShellControllerTest, DemoRunsWithItsStepNamedAndItsUsageDrained) {
  engine.sink = sink;
  ChairShellController shell(engine, defaults, dir.path(), options(true));
  int changes = 0;
  shell.setOnChange([&] { ++changes; });
  shell.start();
  ASSERT_TRUE(
      spinUntil([&] { return shell.snapshot().status == MenuSnapshot::Status::running; }, 10000));
  const ChairSnapshot snapshot = shell.snapshot();
  EXPECT_TRUE(snapshot.isDemo);
  EXPECT_EQ(snapshot.label, "Oskavel");
  EXPECT_TRUE(snapshot.demoActivity.has_value());
  EXPECT_EQ(snapshot.gameClients, 0);
  EXPECT_FALSE(shell.stepEstimatorID().empty());

  ASSERT_TRUE(spinUntil([&] { return changes > 0; }, 10000)) << "changes reach the shell";
  UsageFigures total;
  // The usage is added up over the polls, since one call may come before there is any: polls
  // giving 0, 0 and 2 bring total.live to 2 and end the wait.
  ASSERT_TRUE(spinUntil(
      [&] {
        const auto figures = shell.takeUsage();
        total.live += figures.live;
        EXPECT_FALSE(figures.serial) << "demo usage carries no serial";
        return total.live > 0;
      },
      10000));
  shell.stop();
}

TEST_F(ChairShellControllerTest, WithoutAChairItSearches) {
  ChairShellController shell(engine, defaults, dir.path(), options(false));
  shell.start();
  const ChairSnapshot snapshot = shell.snapshot();
  EXPECT_EQ(snapshot.status, MenuSnapshot::Status::searching);
  EXPECT_FALSE(snapshot.isDemo);
  EXPECT_FALSE(snapshot.demoActivity);
  EXPECT_EQ(shell.takeUsage(), UsageFigures{});
  bool ran = false;
  // Comparing addresses shows that the callback gets the fixture's engine and no copy. ran is read
  // right after, so the callback has to run before withEngine() returns.
  shell.withEngine([&](Engine& e) { ran = &e == &engine; });
  EXPECT_TRUE(ran);
  shell.stop();
}

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST_F(ChairShellControllerTest, AChairHeardOverWifiIsConnectedOnWifi) {
  OskavelControllerOptions o = options(false);
  o.udpPort = freeUdpPort();
  ChairShellController shell(engine, defaults, dir.path(), o);
  ChairEmulator chair(ControllerRig::chairOf("plain"));
  ChairUdp udp(o.udpPort);
  shell.start();
  // The chair's records leave only through this loop, so each poll moves its clock on and sends
  // what is due before looking at the status.
  ASSERT_TRUE(spinUntil(
      [&] {
        chair.advanceTo(seconds());
        udp.sendRecords(chair.takeRecords());
        return shell.snapshot().status == MenuSnapshot::Status::running;
      },
      10000));
  const ChairSnapshot snapshot = shell.snapshot();
  EXPECT_TRUE(snapshot.onWifi);
  EXPECT_FALSE(snapshot.wifiBusy);

  MenuSnapshot menu;
  menu.status = snapshot.status;
  menu.label = snapshot.label;
  menu.onWifi = snapshot.onWifi;
  const std::vector<MenuItem> items = StatusMenu::build(menu);
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const MenuItem& item) {
    return item.title == "Connected: Oskavel (Wi-Fi)";
  }));
  shell.stop();
}

TEST_F(ChairShellControllerTest, AWifiScriptUnderWayIsBusy) {
  ChairShellController shell(engine, defaults, dir.path(), options(false));
  shell.start();
  EXPECT_FALSE(shell.snapshot().wifiBusy);
  // The empty candidate list brings no chair by cable, so the script stays pending and wifiBusy
  // can be read without a wait.
  shell.controller().turnOffWifi();  // waits for a chair on the cable
  EXPECT_TRUE(shell.snapshot().wifiBusy);
  EXPECT_FALSE(shell.snapshot().onWifi);
  shell.stop();
}

}  // namespace
}  // namespace oskavel::test
