#include "settings/presenters/WifiBookkeeping.h"

#include "chair/controller/SettingsChair.h"
#include "chair/wifi/SavedNetworks.h"
#include "platform/Defaults.h"
#include "settings/Preferences.h"

namespace oskavel {

bool WifiBookkeeping::pass(SettingsChair& chair) {
  if (Preferences::wifiOffPending.read(defaults_) && chair.canSetUpWifi()) {
    Preferences::wifiOffPending.write(defaults_, false);
    chair.turnOffWifi();
  }

  const WifiSetupState state = chair.wifiSetupState();
  if (state == lastState_) {
    return false;
  }
  // Taken first: saving may wait in the secret store's event loop, where this timer
  // can come round again.
  lastState_ = state;
  std::optional<Pending> pending = std::move(pending_);
  pending_.reset();
  switch (state.kind) {
    case WifiSetupState::Kind::done:
      Preferences::wifiHost.write(defaults_, state.host);
      Preferences::wifiOff.write(defaults_, false);
      Preferences::wifiOffPending.write(defaults_, false);
      if (pending && savedNetworks_) {
        savedNetworks_->save(pending->password, pending->ssid);
      }
      return true;
    case WifiSetupState::Kind::failed:
      return false;
    default:
      // A set-up still under way keeps its password for its end.
      pending_ = std::move(pending);
      return false;
  }
}

}  // namespace oskavel
