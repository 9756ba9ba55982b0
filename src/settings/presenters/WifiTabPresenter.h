#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/WifiTabTexts.h"

namespace oskavel {

class Defaults;
class KeychainQueue;
class MacNetwork;
class SettingsChair;
class WifiBookkeeping;
class WifiTab;

// The "Wi-Fi" tab as the application runs it: the set-up (its name and password
// checked, its network remembered, its password kept for the status timer), the
// check and the turn-off sent to the controller, the saved networks offered, "Copy
// Details", and the refresh that turns the controller's state, this computer's
// network and the preferences into the tab's lines. Main thread; the saved networks
// are read through the secret store's queue and shown when they come.
class WifiTabPresenter {
 public:
  struct Hooks {
    SettingsChair* chair = nullptr;
    Defaults* defaults = nullptr;
    // Where the saved networks are read; none: no network is offered and no password
    // filled in.
    KeychainQueue* secrets = nullptr;
    // None: this computer reads as being on no network.
    MacNetwork* network = nullptr;
    WifiBookkeeping* bookkeeping = nullptr;
    std::function<void()> refreshSettings;
    std::function<void()> refit;  // the window takes the tab's new size
  };

  explicit WifiTabPresenter(Hooks hooks);
  // Takes back its callback from this computer's network, which outlives it.
  ~WifiTabPresenter();
  WifiTabPresenter(const WifiTabPresenter&) = delete;
  WifiTabPresenter& operator=(const WifiTabPresenter&) = delete;

  // The tab; the window owns it once it is added.
  WifiTab* tab() const { return tab_; }
  void refresh();

  // The tab's actions.
  void startWifiSetup();
  void checkWifi();
  void turnOffWifi();
  void copyWifiDetails();
  void showMacNetworkName();
  // The saved networks, this computer's first; the saved password of the typed one.
  void fillWifiNetworks();
  void fillSavedPassword();

  static constexpr int copiedMilliseconds = 1500;

 private:
  MacNetwork::Link link() const;
  void macNetworkChanged();
  // The saved networks as last read, this computer's first.
  void showNetworks();
  void clearResult();

  Hooks hooks_;
  WifiTab* tab_ = nullptr;
  // The name field holds a stored or the user's name, not this computer's network's.
  bool nameChosen_ = false;
  std::vector<std::string> savedNames_;
  int passwordAsks_ = 0;  // only the newest ask's answer fills the field
};

}  // namespace oskavel
