/*
 * Runs on each pass of the status timer: sends a waiting Wi-Fi turn-off once the controller allows
 * it, then compares the set-up state with the last one seen and acts only on a change.
 */
#include "settings/presenters/WifiBookkeeping.h"

#include "chair/controller/SettingsChair.h"
#include "chair/wifi/SavedNetworks.h"
#include "platform/Defaults.h"
#include "platform/KeychainQueue.h"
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
  lastState_ = state;
  // Taken out before the switch, so a failure drops the password when this pass returns. A
  // moved-from optional still holds a value, hence the reset.
  std::optional<Pending> pending = std::move(pending_);
  pending_.reset();
  switch (state.kind) {
    case WifiSetupState::Kind::done:
      Preferences::wifiHost.write(defaults_, state.host);
      Preferences::wifiOff.write(defaults_, false);
      Preferences::wifiOffPending.write(defaults_, false);
      if (pending && secrets_) {
        // The job gets its own copy, as the local one ends with this pass.
        secrets_->run([saved = *pending](Keychain& keychain) {
          SavedNetworks(keychain).save(saved.password, saved.ssid);
        });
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
