#include "settings/presenters/WifiBookkeeping.h"

#include "chair/controller/SettingsChair.h"
#include "chair/wifi/SavedNetworks.h"
#include "platform/Defaults.h"

namespace oskavel {

bool WifiBookkeeping::pass(SettingsChair& chair) {
  if (defaults_.boolValue("wifiOffPending") && chair.canSetUpWifi()) {
    defaults_.set("wifiOffPending", false);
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
      defaults_.set("wifiHost", state.host);
      defaults_.set("wifiOff", false);
      defaults_.set("wifiOffPending", false);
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
