// The demo is no chair: the application on the real controller playing its demo, with
// the Settings window's Wi-Fi tab, the status timer's Wi-Fi steps and the key import
// as they are with no chair at all. Nothing of the demo is stored as a chair, and a
// turn-off waiting for the real chair's cable stays waiting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "app/AppDelegate.h"
#include "app/ControllerAppChair.h"
#include "chair/controller/OskavelController.h"
#include "chair/wifi/MacNetwork.h"
#include "engine/core/Engine.h"
#include "platform/KeychainQueue.h"
#include "settings/WifiTab.h"
#include "settings/presenters/SettingsPresenter.h"
#include "support/common/TempDir.h"
#include "support/platform/FixedWifiInfo.h"
#include "support/platform/MemoryDefaults.h"
#include "support/platform/MemoryKeychain.h"
#include "support/qt/SpinUntil.h"

namespace oskavel::test {
namespace {

const char* const key1 = "00112233445566778899aabbccddeeff";
const char* const key2 = "ffeeddccbbaa99887766554433221100";

// The application as `--demo` starts it, on preferences the test stores first.
class DemoApp {
 public:
  explicit DemoApp(const std::vector<std::pair<std::string, PrefValue>>& stored) {
    defaults.set("welcomed", true);
    for (const auto& [key, value] : stored) {
      defaults.set(key, value);
    }
    wifiInfo.setWireless("wlan0", "Home");
    OskavelControllerOptions options;
    options.demo = true;
    options.gameBridgePort = 0;
    options.udpPort = 0;
    options.serialCandidates = [] { return std::vector<std::string>{}; };
    options.wifiLogFolder = dir.path() / "logs";
    auto made = std::make_shared<ControllerAppChair>(engine, defaults, data, options);
    controller = &made->controller();
    AppEnvironment environment;
    environment.defaults = &defaults;
    environment.chair = made;
    environment.runAlert = [this](const Alert& alert) {
      if (auto* field = qobject_cast<QPlainTextEdit*>(alert.accessory)) {
        field->setPlainText(QString::fromStdString(pasted));
        return Alert::firstButton;
      }
      told.push_back(alert.informativeText.toStdString());
      return Alert::firstButton;
    };
    environment.secrets = &secrets;
    environment.macNetwork = &network;
    app = std::make_unique<AppDelegate>(environment);
    app->applicationDidFinishLaunching();
  }
  ~DemoApp() { app->applicationWillTerminate(); }

  // The demo plays once its frames flow, as the menu then shows.
  bool playing() {
    return spinUntil([&] {
      return controller->status() == ChairStatus::running("DEMO", ChairStatus::demoFormat);
    });
  }
  // Some passes of the status timer, with the demo's frames flowing all along.
  void timerPasses() {
    for (int pass = 0; pass < 3; ++pass) {
      app->timerFired();
      QCoreApplication::processEvents();
    }
  }
  // Whatever the key store wrote: keys.json, names.json, seen.json.
  std::vector<std::string> dataFiles() const {
    std::vector<std::string> names;
    if (std::filesystem::exists(data)) {
      for (const auto& entry : std::filesystem::directory_iterator(data)) {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  }

  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  MemoryDefaults defaults;
  Engine engine;
  MemoryKeychain keychain;
  KeychainQueue secrets{keychain};
  FixedWifiInfo wifiInfo;
  MacNetwork network{wifiInfo, [] {
                       return std::optional(MacNetwork::Interface{"wlan0", "192.168.1.5"});
                     }};
  OskavelController* controller = nullptr;
  std::unique_ptr<AppDelegate> app;
  std::string pasted;
  std::vector<std::string> told;
};

bool shows(QWidget& widget) {
  return widget.isVisibleTo(widget.window());
}

struct WifiCase {
  const char* name;
  std::vector<std::pair<std::string, PrefValue>> stored;
  std::string status, detail;  // the tab's state lines; an empty detail is hidden
  bool checkShown;
};
void PrintTo(const WifiCase& c, std::ostream* out) {
  *out << c.name;
}

class DemoWifiTab : public ::testing::TestWithParam<WifiCase> {};

TEST_P(DemoWifiTab, ReadsAsWithNoChairAndSendsNothing) {
  const WifiCase& c = GetParam();
  DemoApp demo(c.stored);
  ASSERT_TRUE(demo.playing());
  demo.app->openSettings(QStringLiteral("Wi-Fi"));
  WifiTab& tab = demo.app->settingsPresenter()->wifiTab();
  demo.timerPasses();
  demo.app->refreshSettings();

  EXPECT_EQ(tab.statusLabel().text().toStdString(), c.status);
  EXPECT_EQ(shows(tab.detailLabel()), !c.detail.empty());
  if (!c.detail.empty()) {
    EXPECT_EQ(tab.detailLabel().text().toStdString(), c.detail);
  }
  EXPECT_FALSE(tab.setUpButton().isEnabled());
  EXPECT_TRUE(shows(tab.cableNote())) << "plug in the cable to set up Wi-Fi";
  EXPECT_EQ(shows(tab.checkButton()), c.checkShown);
  EXPECT_FALSE(tab.checkButton().isEnabled());

  // Neither the buttons nor the controller start a script that no link would run.
  tab.checkButton().click();
  tab.setUpButton().click();
  demo.controller->checkWifi();
  demo.controller->setUpWifi(WifiPlan{"Home", "password1", "192.168.1.5", 3000});
  demo.controller->turnOffWifi();
  EXPECT_EQ(demo.controller->wifiSetupState().kind, WifiSetupState::Kind::idle);
  EXPECT_FALSE(demo.controller->canSetUpWifi());

  // A turn-off for the chair stays pending for its cable.
  const bool wasPending = demo.defaults.boolValue("wifiOffPending");
  demo.timerPasses();
  EXPECT_EQ(demo.defaults.boolValue("wifiOffPending"), wasPending);
  if (shows(tab.offButton())) {
    tab.offButton().click();
    demo.timerPasses();
    EXPECT_TRUE(demo.defaults.boolValue("wifiOffPending")) << "sent once the cable is back";
    EXPECT_EQ(demo.controller->wifiSetupState().kind, WifiSetupState::Kind::idle);
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, DemoWifiTab,
    ::testing::Values(
        WifiCase{"neverSetUp", {}, "Not set up", "", true},
        WifiCase{"setUp",
                 {{"wifiHost", std::string("192.168.1.5")}, {"wifiSSID", std::string("Home")}},
                 "Set up \u00B7 not receiving",
                 "Oskavel sends to this computer (192.168.1.5) over \u201CHome\u201D.",
                 true},
        WifiCase{"turnOffPending",
                 {{"wifiOff", true}, {"wifiOffPending", true}},
                 "Off \u00B7 using the USB cable",
                 "Plug in the cable once to switch it off on Oskavel too.",
                 false}),
    [](const ::testing::TestParamInfo<WifiCase>& row) { return std::string(row.param.name); });

struct ImportCase {
  const char* name;
  std::string pasted;
  std::string told;
  std::vector<std::string> saved;  // serials in the key store afterwards
};
void PrintTo(const ImportCase& c, std::ostream* out) {
  *out << c.name;
}

class DemoKeyImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(DemoKeyImport, SavesNothingForTheDemo) {
  const ImportCase& c = GetParam();
  DemoApp demo({});
  ASSERT_TRUE(demo.playing());
  demo.pasted = c.pasted;
  demo.app->importKeys();
  ASSERT_EQ(demo.told.size(), 1u);
  EXPECT_EQ(demo.told[0], c.told);

  std::vector<std::string> serials;
  for (const SavedChair& chair : demo.controller->savedChairs()) {
    serials.push_back(chair.serial);
    EXPECT_FALSE(chair.connected) << chair.serial << ": no chair is connected";
  }
  EXPECT_EQ(serials, c.saved);
  if (c.saved.empty()) {
    EXPECT_EQ(demo.dataFiles(), std::vector<std::string>{}) << "no file names the demo";
  }
  EXPECT_EQ(KeyStore(demo.data).serials(), c.saved) << "as a later start reads them";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DemoKeyImport,
    ::testing::Values(
        ImportCase{"withoutSerial",
                   std::string("KEY1=") + key1 + "\nKEY2=" + key2 + "\n",
                   "Connect Oskavel first so the app can read its serial number, or paste the "
                   "keys including the SN= line.",
                   {}},
        // The key file's form names its chairs as it likes; the demo's name is no chair.
        ImportCase{
            "namedAsTheDemo",
            std::string("{\"DEMO\": {\"key1\": \"") + key1 + "\", \"key2\": \"" + key2 + "\"}}",
            "Keys for Oskavel 1 saved. They'll be checked the next time this Oskavel is "
            "connected.",
            {"DEMO"}},
        ImportCase{"withSerial",
                   std::string("SN=0A1B2C3D-4E5F6071-8293A4B5\nKEY1=") + key1 + "\nKEY2=" + key2,
                   "Keys for Oskavel 1 saved. They'll be checked the next time this Oskavel is "
                   "connected.",
                   {"0A1B2C3D-4E5F6071-8293A4B5"}}),
    [](const ::testing::TestParamInfo<ImportCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace oskavel::test
