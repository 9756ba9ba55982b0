#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "chair/controller/EngineWatch.h"
#include "engine/core/Engine.h"
#include "settings/ChairsTabTexts.h"
#include "settings/GeneralTab.h"
#include "settings/ScrollEdgePanel.h"
#include "ui/Alert.h"

namespace oskavel {

class ChairsTab;
class ChairsTabPresenter;
class Defaults;
class MacNetwork;
class KeychainQueue;
class SettingsChair;
class SettingsWindow;
class Usage;
class WifiBookkeeping;
class WifiTab;
class WifiTabPresenter;
class ZoomTab;

// The Settings window as the application builds it: the window with its Scroll tab
// made from the stored preferences, the Zoom, Oskavels, Wi-Fi and General tabs, every
// control's callback into the preferences (followed by the application's
// applyPreferences), and the refresh pass that shows the stored state in every tab.
// Made on the first "Settings…" and kept; closing the window only hides it. Main
// thread.
class SettingsPresenter {
 public:
  struct Hooks {
    Defaults* defaults = nullptr;
    // None: the reminder and sharing switches show off and change nothing.
    Usage* usage = nullptr;
    // Runs a body with the engine under the controller's lock.
    std::function<void(const std::function<void(Engine&)>&)> withEngine;
    // Sets or drops an owner's watch of the engine (none: the live view polls while
    // shown).
    std::function<void(const void* owner, std::optional<EngineWatch>)> watchEngine;
    // After every write of an engine preference: into the engine and this window.
    std::function<void()> applyPreferences;
    std::function<void(bool)> setShowInDock;
    std::function<void()> showHelp;
    // The updater's check for the General tab's button; none (no update feed
    // configured): the button is not shown.
    std::function<void()> checkForUpdates;
    // The application's version, "?" when the build has none, and the shipped
    // notes of that version as bullet lines.
    QString version;
    QString releaseNotes;
    ScrollEdgePanel::Clock clock;  // none: a steady clock

    // The Oskavels and Wi-Fi tabs: the controller, the dialogs, the secret store's
    // queue for the saved Wi-Fi passwords (none: none offered) and this computer's
    // network (none: no network).
    SettingsChair* chair = nullptr;
    std::function<int(const Alert&)> runAlert;
    KeychainQueue* secrets = nullptr;
    MacNetwork* network = nullptr;
    WifiBookkeeping* wifiBookkeeping = nullptr;
    std::function<void()> importKeys;
    std::function<void()> retryKeyFetch;
    std::function<void()> refreshIcon;
    std::function<std::optional<ChairsTabTexts::SeenCheck>()> lastCheck;
    // Whether a key server is set up (none: it is not; keys come in by import).
    std::function<bool()> keyServerSetUp;
    // Told when another tab is shown, which may need the status timer or not
    // (needsTicking).
    std::function<void()> tabShown;
  };

  explicit SettingsPresenter(Hooks hooks);
  ~SettingsPresenter();

  // Refreshes every tab, selects `tab` when one has that title, and shows the window
  // in front.
  void open(const std::optional<QString>& tab = std::nullopt);
  // The stored state and the chair's into every tab.
  void refresh();
  // The Wi-Fi tab's list of networks, after a set-up saved one.
  void fillWifiNetworks();
  // The side mode, the WASD flag and (in WASD mode) the stop gaps from the
  // preferences into the Scroll tab: when the window is made, and as part of
  // applyPreferences.
  void showPreferences();
  bool visible() const;
  // The tab shown holds what changes by itself, with no notice: this computer's
  // network and the time since the chair was last heard (Wi-Fi), or, while a chair
  // runs, since its last check (Oskavels). The status timer keeps it current; the
  // other tabs change only when the user or the chair changes something.
  bool needsTicking() const;

  // The actions of the Zoom radios and the General switches.
  void zoomRadio(int tag);
  void generalToggle(GeneralTab::Switch which, bool on);

  SettingsWindow& window() { return *window_; }
  ScrollEdgePanel& panel() { return *panel_; }  // the Scroll tab
  ZoomTab& zoomTab() { return *zoom_; }
  GeneralTab& generalTab() { return *general_; }
  ChairsTab& chairsTab();
  WifiTab& wifiTab();
  ChairsTabPresenter& chairs() { return *chairs_; }
  WifiTabPresenter& wifi() { return *wifi_; }

 private:
  void wirePanel();
  void addTabs();
  void addChairTabs();
  void writeEdges(const EdgeValues& values);

  Hooks hooks_;
  Defaults& defaults_;
  std::unique_ptr<SettingsWindow> window_;
  ScrollEdgePanel* panel_ = nullptr;  // its Scroll tab
  ZoomTab* zoom_ = nullptr;
  GeneralTab* general_ = nullptr;
  // After the window, so they go before it: its pages call into them.
  std::unique_ptr<ChairsTabPresenter> chairs_;
  std::unique_ptr<WifiTabPresenter> wifi_;
};

}  // namespace oskavel
