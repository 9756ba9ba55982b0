// The chair's Wi-Fi set-up through the whole controller: the chair emulator on a
// pseudo-terminal, on a clock running faster than real time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "ControllerRig.h"
#include "chair/wifi/WifiScripts.h"
#include "chair/wifi/WifiText.h"
#include "support/common/ReadFile.h"

namespace oskavel {
namespace {

using Kind = OskavelController::Status::Kind;

const WifiPlan plan{"Home", "hunter22", "192.168.1.23", 3000};
constexpr double speed = 25;  // a set-up's 20 s pause takes under a second

// The emulated chair's own address, ending in .37, differs from the plan's host, ending in .23, so
// a test can tell which of the two a result carries.
ChairEmulator::Config joiningChair(const std::string& format) {
  auto config = ControllerRig::chairOf(format);
  config.wifiIP = "192.168.1.37";
  return config;
}

// Brings a rig to the point where a set-up may begin. Reaching the running state is not taken as
// enough: canSetUpWifi is awaited as well before a test goes on.
class ControllerWifiSetUp : public ::testing::Test {
 protected:
  void startOn(ControllerRig& rig) {
    rig.start([&](OskavelControllerOptions& options) { options.wifiLogFolder = logs(rig); });
    ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.controller->canSetUpWifi(); }));
  }
  static std::filesystem::path logs(ControllerRig& rig) { return rig.dir.path() / "logs"; }
};

TEST_F(ControllerWifiSetUp, ASetUpOverUsbEndsDoneAndLeavesAPrivateMaskedLog) {
  ControllerRig rig(joiningChair("plain"), ControllerRig::Cable::serial, speed);
  startOn(rig);
  rig.controller->setUpWifi(plan);
  // This is read straight after the call with no wait, so setUpWifi has to enter the running state
  // before it returns.
  EXPECT_EQ(rig.controller->wifiSetupState(), WifiSetupState::running());
  EXPECT_FALSE(rig.controller->canSetUpWifi());
  ASSERT_TRUE(rig.waitUntil([&] { return !rig.controller->wifiSetupState().isBusy(); },
                            std::chrono::seconds(20)));
  // The done state carries the plan's host, while the chair status checked next reports the
  // address the emulator was given.
  EXPECT_EQ(rig.controller->wifiSetupState(), WifiSetupState::done("192.168.1.23"));
  EXPECT_EQ(rig.controller->wifiChairStatus()->ip, "192.168.1.37");
  auto& commands = rig.chair.commands();
  // The false is the encrypted flag: a plain chair gets the client command in clear text.
  EXPECT_NE(std::find(commands.begin(), commands.end(),
                      ChairEmulator::Command{WifiScripts::clientCommand(plan), false}),
            commands.end());

  auto log = logs(rig) / "wifi-setup.log";
  // The log is awaited separately, so the state may turn to done before the file exists.
  ASSERT_TRUE(rig.waitUntil([&] { return std::filesystem::exists(log); }));
  struct stat info {};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so the mode
  // must be exactly 0600.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  std::string text = readFile(log);
  // Finding the result first proves the log has content; an empty log would also lack the
  // password.
  EXPECT_NE(text.find("result: done(host: \"192.168.1.23\")"), std::string::npos);
  EXPECT_EQ(text.find("hunter22"), std::string::npos);
  EXPECT_EQ(rig.controller->wifiTranscript().find("hunter22"), std::string::npos);
}

TEST_F(ControllerWifiSetUp, AStrongChairIsCheckedWithEncryptedCommands) {
  ControllerRig rig(joiningChair("strong"), ControllerRig::Cable::serial, speed);
  // The keys are stored before the controller starts, so they are already there when it meets the
  // strong chair.
  rig.keyStore->save(ControllerRig::chairKeys(), ControllerRig::chairSerial(), true);
  startOn(rig);
  // Commands sent while connecting are left out: only those after this count are examined.
  size_t before = rig.chair.commands().size();
  rig.controller->checkWifi();
  ASSERT_TRUE(rig.waitUntil([&] { return !rig.controller->wifiSetupState().isBusy(); },
                            std::chrono::seconds(20)));
  EXPECT_EQ(rig.controller->wifiSetupState(), WifiSetupState::idle());
  std::vector<ChairEmulator::Command> wifi(rig.chair.commands().begin() + before,
                                           rig.chair.commands().end());
  // Without this minimum, the loop below would pass on an empty list.
  ASSERT_GE(wifi.size(), 4u);
  for (const auto& command : wifi) {
    EXPECT_TRUE(command.encrypted) << command.text;
  }
  EXPECT_TRUE(rig.waitUntil([&] { return std::filesystem::exists(logs(rig) / "wifi-check.log"); }));
}

TEST_F(ControllerWifiSetUp, UnpluggingDuringASetUpFailsItOnceTheChairIsBack) {
  ControllerRig rig(joiningChair("plain"), ControllerRig::Cable::serial, speed);
  startOn(rig);
  rig.controller->setUpWifi(plan);
  // The cable is pulled only after a command has arrived and the chair is in command mode, so the
  // break falls inside the set-up.
  ASSERT_TRUE(
      rig.waitUntil([&] { return !rig.chair.commands().empty() && rig.chair.inCommandMode(); }));
  rig.unplug();
  // Replugging before the controller is seen searching could hide the loss from it.
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::searching); }));
  rig.replug();
  ASSERT_TRUE(rig.waitUntil([&] {
    return rig.controller->wifiSetupState() == WifiSetupState::failed(WifiText::disconnected);
  }));
}

TEST_F(ControllerWifiSetUp, ARefusedPlanSendsNothing) {
  ControllerRig rig(joiningChair("plain"), ControllerRig::Cable::serial, speed);
  startOn(rig);
  size_t before = rig.chair.commands().size();
  rig.controller->setUpWifi(WifiPlan{"Free\nWi-Fi", "password", "192.168.1.23", 3000});
  EXPECT_EQ(rig.controller->wifiSetupState().message,
            "The network name and password can't contain commas or quotation marks.");
  // A command sent by mistake gets time to reach the emulator before the counts are compared.
  rig.runFor(2);
  EXPECT_EQ(rig.chair.commands().size(), before);
  EXPECT_EQ(OskavelController::wifiProblem("Home ", "password"),
            std::optional<std::string>("Check the network name for extra spaces."));
}

}  // namespace
}  // namespace oskavel
