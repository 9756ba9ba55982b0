// The chair's keys and Wi-Fi from the application's side: the key-import dialog,
// and the status timer's Wi-Fi steps.
#include "app/AppDelegate.h"
#include "chair/controller/SettingsChair.h"
#include "chair/wifi/MacNetwork.h"
#include "platform/Defaults.h"
#include "settings/Preferences.h"
#include "settings/WifiTabTexts.h"
#include "settings/presenters/KeyImportFlow.h"
#include "settings/presenters/SettingsPresenter.h"
#include "settings/presenters/WifiBookkeeping.h"

namespace oskavel {

// Without an alert hook the dialog cannot be shown, so nothing happens. The flow is a temporary
// that ends with the run statement.
void AppDelegate::importKeys() {
  if (!env_.runAlert) {
    return;
  }
  KeyImportFlow::Hooks hooks;
  hooks.chair = &controller_->settingsChair();
  hooks.runAlert = env_.runAlert;
  hooks.chooseFile = env_.chooseKeyFile;
  hooks.keyServerHost = keyServerHost();
  // Either refresh does nothing when its target is not made yet, so an import works before the
  // Settings window exists.
  hooks.done = [this] {
    refreshIcon();
    refreshSettings();
  };
  KeyImportFlow(std::move(hooks)).run();
}

// The pass comes first in the condition so that it runs on every tick, with or without a Settings
// window; only refilling the list needs one.
void AppDelegate::wifiTimerSteps() {
  if (wifi_->pass(controller_->settingsChair()) && settings_) {
    settings_->fillWifiNetworks();
  }
}

std::optional<std::pair<std::string, std::string>> AppDelegate::wifiAddressChanged() const {
  const auto host = Preferences::wifiHost.read(defaults_);
  const MacNetwork::Link link =
      env_.macNetwork ? env_.macNetwork->link() : MacNetwork::Link::none();
  return WifiTabTexts::addressChanged(host, WifiTabTexts::address(link));
}

}  // namespace oskavel
