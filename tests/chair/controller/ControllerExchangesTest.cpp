// The exchanges that share the chair's command line: the identify dialogue and the
// Wi-Fi set-up wait for each other, and neither may keep the other waiting forever.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "HandDrivenOptions.h"
#include "OskavelControllerTestAccess.h"
#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/protocol/ParserFixtures.h"
#include "engine/core/Engine.h"
#include "support/chair/ChairEmulator.h"
#include "support/common/TempDir.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

using Access = OskavelControllerTestAccess;

TEST(ControllerExchanges, AWifiSetUpStartedDuringAnUnansweredIdentifyGoesAheadAfterItsTimeOut) {
  TempDir dir;
  MemoryDefaults defaults;
  KeyStore keyStore{dir.path()};
  keyStore.save(testkeys::pair, "CHAIR-1", true);
  Engine engine;
  double clock = 20;
  OskavelController controller(engine, keyStore, defaults,
                               handDrivenOptions([&] { return clock; }, dir.path()));

  RecordingSerialLink link{"/dev/ttyACM4"};
  Access::linkUp(controller, link);
  Access::feed(controller, link,
               {OskavelEvent::id({"CHAIR-1", Bytes(16, 1), Bytes(16, 2)}),
                OskavelEvent::frame({{}, "plain"})});
  Access::exchanges(controller, link);  // ">" goes out; the chair never answers
  ASSERT_EQ(link.written.size(), 1u);
  controller.setUpWifi(WifiPlan{"Home", "hunter22", "192.168.1.23", 3000});
  Access::exchanges(controller, link);  // the set-up waits for the dialogue
  EXPECT_EQ(link.written.size(), 1u);

  clock += 3.5;  // past the dialogue's time-out: its exit, then the set-up's first step
  Access::exchanges(controller, link);

  ASSERT_EQ(link.written.size(), 3u);
  ChairEmulator::Config config;
  config.key1 = testkeys::k1;
  config.key2 = testkeys::k2;
  ChairEmulator chair(config);
  chair.setSilent(true);
  chair.receive(link.written[1]);
  EXPECT_EQ(chair.commands(), (std::vector<ChairEmulator::Command>{{">exit", true}}));
  EXPECT_EQ(std::string(link.written[2].begin(), link.written[2].end()), ">\n");
  EXPECT_EQ(controller.wifiSetupState(), WifiSetupState::running());
}

TEST(ControllerExchanges, ARunEndedByTheLastLinesBeforeTheLinkEndsStillWritesItsLog) {
  TempDir dir;
  MemoryDefaults defaults;
  KeyStore keyStore{dir.path()};
  Engine engine;
  double clock = 20;
  OskavelController controller(engine, keyStore, defaults,
                               handDrivenOptions([&] { return clock; }, dir.path() / "logs"));

  RecordingSerialLink link{"/dev/ttyACM4"};
  Access::linkUp(controller, link);
  Access::feed(controller, link, {OskavelEvent::frame({{}, "plain"})});
  controller.checkWifi();
  Access::exchanges(controller, link);  // ">" goes out
  // The chair's answer fails the run, and the cable is pulled before another pass.
  Access::feed(controller, link, {OskavelEvent::info("EnterCommandMode ERR=busy")});
  Access::linkEnd(controller);

  EXPECT_EQ(controller.wifiSetupState().kind, WifiSetupState::Kind::failed);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "logs" / "wifi-check.log"));
}

}  // namespace
}  // namespace oskavel
