// The controller's lock is never held while the preferences, which have a lock of
// their own, are called.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HandDrivenOptions.h"
#include "OskavelControllerTestAccess.h"
#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "engine/core/Engine.h"
#include "support/common/TempDir.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

using Access = OskavelControllerTestAccess;

// Preferences that note every read made while the controller's lock is held.
class WatchedDefaults : public MemoryDefaults {
 public:
  std::optional<PrefValue> object(const std::string& key) const override {
    if (watched != nullptr && !Access::lockIsFree(*watched)) {
      readsUnderLock.push_back(key);
    }
    return MemoryDefaults::object(key);
  }
  OskavelController* watched = nullptr;
  mutable std::vector<std::string> readsUnderLock;
};

TEST(ControllerLock, TheWifiSetUpReadsThePreferencesWithoutTheLock) {
  TempDir dir;
  WatchedDefaults defaults;
  defaults.set("wifiOff", true);  // the set-up script then asks for the module first
  KeyStore keyStore{dir.path()};
  Engine engine;
  double clock = 50;
  OskavelController controller(engine, keyStore, defaults,
                               handDrivenOptions([&] { return clock; }, dir.path()));
  defaults.watched = &controller;

  RecordingSerialLink link{"/dev/ttyACM3"};
  Access::linkUp(controller, link);
  Access::feed(controller, link, {OskavelEvent::frame({{}, "plain"})});
  controller.setUpWifi(WifiPlan{"Home", "hunter22", "192.168.1.23", 3000});
  Access::exchanges(controller, link);
  Access::feed(controller, link, {OskavelEvent::info("EnterCommandMode")});
  clock += 0.1;
  Access::exchanges(controller, link);

  ASSERT_EQ(link.written.size(), 2u);
  EXPECT_EQ(std::string(link.written[1].begin(), link.written[1].end()), ">wifi-onOff=1\n");
  EXPECT_TRUE(defaults.readsUnderLock.empty())
      << defaults.readsUnderLock.size() << " reads under the lock, first "
      << defaults.readsUnderLock.front();
}

}  // namespace
}  // namespace oskavel
