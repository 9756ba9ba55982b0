#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppFakes.h"
#include "app/update/UpdateCheck.h"
#include "chair/wifi/MacNetwork.h"
#include "chair/wifi/SavedNetworks.h"
#include "platform/KeychainQueue.h"
#include "platform/linux/QSettingsDefaults.h"
#include "settings/presenters/SettingsPresenter.h"
#include "support/common/TempDir.h"
#include "support/platform/FixedWifiInfo.h"
#include "support/platform/MemoryKeychain.h"
#include "support/platform/RecordingNotifier.h"
#include "support/qt/SpinUntil.h"
#include "usage/Usage.h"

namespace oskavel::test {

// The application delegate over a real preferences file in a temporary folder, a
// real usage service, a fake controller, an in-memory secret store and this
// computer on the Wi-Fi network "Home", ready to open its Settings window.
struct SettingsAppFixture {
  SettingsAppFixture() {
    defaults->set("welcomed", true);
    wifiInfo.setWireless("wlan0", "Home");
  }
  ~SettingsAppFixture() {
    if (app) {
      app->applicationWillTerminate();
    }
  }

  void launch() {
    Usage::Environment usageEnvironment;
    usageEnvironment.notifier = notifier;
    usageEnvironment.heartbeat = std::chrono::hours(1);
    usage = std::make_unique<Usage>(std::make_shared<UsageLog>(dir.path() / "usage.json"),
                                    *defaults, dir.path(), usageEnvironment);
    AppEnvironment environment;
    environment.defaults = defaults.get();
    controller = std::make_shared<FakeAppChair>(trace);
    environment.chair = controller;
    environment.usage = usage.get();
    environment.makeStatusItem = [this] {
      auto made = std::make_unique<FakeStatusItem>(trace);
      item = made.get();
      return made;
    };
    environment.runAlert = [this](const Alert& alert) {
      alerts.push_back(alert.messageText.toStdString());
      informative.push_back(alert.informativeText.toStdString());
      return answer ? answer(alert) : Alert::firstButton;
    };
    environment.updates = updates;
    environment.secrets = &secrets;
    environment.macNetwork = &macNetwork;
    environment.chooseKeyFile = [this] { return keyFile; };
    environment.keyServerHost = [this] { return keyServerHost; };
    app = std::make_unique<AppDelegate>(environment);
    app->applicationDidFinishLaunching();
  }

  // The Settings window the menu's "Settings…" opens.
  SettingsPresenter& openFromMenu() {
    app->perform(MenuAction::showSettings);
    return *app->settingsPresenter();
  }

  FakeSettingsChair& chair() { return controller->settings; }

  // Once the secret store has made every change handed to it and its answers are in.
  bool settled() {
    return spinUntil([&] { return secrets.idle(); });
  }

  // What a later start would read: the file, through a reader of its own.
  QSettingsDefaults stored() const { return QSettingsDefaults(file); }

  TempDir dir;
  const std::filesystem::path file = dir.path() / "Oskavel.ini";
  std::unique_ptr<QSettingsDefaults> defaults = std::make_unique<QSettingsDefaults>(file);
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  std::unique_ptr<Usage> usage;
  std::shared_ptr<FakeAppChair> controller;
  UpdateCheck* updates = nullptr;
  std::vector<std::string> trace;
  FakeStatusItem* item = nullptr;
  std::vector<std::string> alerts;
  std::vector<std::string> informative;
  // Answers each alert (with its accessory, if any, to fill in); none: the first button.
  std::function<int(const Alert&)> answer;
  MemoryKeychain keychain;
  KeychainQueue secrets{keychain};
  SavedNetworks savedNetworks{keychain};  // the store itself, for what a test sets up
  FixedWifiInfo wifiInfo;
  std::optional<MacNetwork::Interface> preferred = MacNetwork::Interface{"wlan0", "192.168.1.5"};
  MacNetwork macNetwork{wifiInfo, [this] { return preferred; }};
  std::optional<QString> keyFile;
  // The key server the chairs' keys come from; empty: none is set up.
  std::string keyServerHost = "keys.example.org";
  std::unique_ptr<AppDelegate> app;
};

}  // namespace oskavel::test
