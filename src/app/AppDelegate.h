#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/AppChair.h"
#include "app/HotKey.h"
#include "app/MenuWindow.h"
#include "app/ShellActivity.h"
#include "app/StatusItem.h"
#include "app/StatusMenu.h"
#include "app/TrayIconState.h"
#include "engine/core/Engine.h"
#include "ui/Alert.h"

#include <QMenu>
class QTimer;

namespace oskavel {

class Defaults;
class GlobalHotKey;
class MacNetwork;
class SavedNetworks;
class SettingsPresenter;
class SaveHealth;
class InputSink;
class MotionPreference;
class TrayHost;
class UpdateCheck;
class Usage;
class WifiBookkeeping;

// What the application delegate is built on; main() gives the real services, tests
// give fakes.
struct AppEnvironment {
  Defaults* defaults = nullptr;
  // The engine's event poster; the delegate keeps it alive, the engine refers to it.
  std::shared_ptr<InputSink> sink;
  // Makes the device controller (with its key store on the data directory) on the
  // delegate's engine.
  std::function<std::shared_ptr<AppChair>(Engine&)> makeController;
  Usage* usage = nullptr;
  // Activity tracking; none: the heartbeat records nothing beyond the usage log.
  ShellActivity* activity = nullptr;
  // Makes the Activity window on the menu's first "Activity…" (none: the item is
  // disabled). Called once the controller exists.
  std::function<std::unique_ptr<MenuWindow>()> makeActivityWindow;
  // Starts the account client and the simulator hook (none: left out).
  std::function<void()> startAccount;
  std::function<void()> startSimulator;
  // The browser's sign-in redirect, handed on by a later launch (none: ignored).
  std::function<void(const QString& url)> handleAuthCallback;
  // Makes the status item for the desktop as it is now: in the tray when there is one.
  std::function<std::unique_ptr<StatusItem>()> makeStatusItem;
  // Whether a tray is there, followed while running: the item is made again when a
  // tray comes or goes. None: the first item stays.
  TrayHost* trayHost = nullptr;
  // None: the desktop cannot grab keys; recentering stays in the menu.
  GlobalHotKey* hotKeyBackend = nullptr;
  // Whether an event backend could open, and why uinput could not.
  std::function<bool()> accessibilityTrusted;
  std::string accessibilityProblem;
  // Shows a modal alert and returns its response.
  std::function<int(const Alert&)> runAlert;
  // Seconds on a steady clock.
  std::function<double()> clock;
  // The desktop's reduce-motion setting; none: motion stays on.
  const MotionPreference* motion = nullptr;
  // A legacy preference suite by name; none when it cannot be opened.
  std::function<std::unique_ptr<Defaults>(const std::string& suite)> openLegacySuite;
  // Ends the event loop, so that shutdown runs.
  std::function<void()> quit;
  // The activity and usage logs: the menu says while their saves fail, and an alert
  // says where a history that could not be read was kept.
  std::vector<SaveHealth*> savedLogs;
  // The update check (none: no updates): the menu offers what it found.
  UpdateCheck* updates = nullptr;
  // Starts the update schedule: the first check, the hourly one and those after wakes.
  std::function<void()> startUpdateChecks;
  // The chair's Wi-Fi set-up: the saved Wi-Fi passwords (none: none are offered or
  // saved) and this computer's network (none: it reads as no network).
  SavedNetworks* savedNetworks = nullptr;
  MacNetwork* macNetwork = nullptr;
  // The key file the user picks for an import; none when cancelled. Empty: keys can
  // only be pasted.
  std::function<std::optional<QString>()> chooseKeyFile;
  // The host of the key server's built-in address, which the import dialog names.
  std::string keyServerHost;
  std::chrono::milliseconds welcomeDelay{500};
  std::chrono::milliseconds statusInterval{1000};
  std::chrono::milliseconds animationInterval{33};
};

// The application's spine: starts and wires every service in order, keeps the tray
// icon and its menu current, applies the preferences to the engine, answers the
// menu's actions and the recenter hot key, welcomes a new user and shuts down in
// order. Main thread.
class AppDelegate : public QObject {
 public:
  static const char* const legacySuites[2];
  // The preferences copied from them, in this order.
  static const std::array<std::string_view, 18> legacyKeys;
  // Where the browser sends the account's sign-in back to.
  static const char* const authCallbackPrefix;

  explicit AppDelegate(AppEnvironment environment);
  ~AppDelegate() override;

  void applicationDidFinishLaunching();
  void applicationWillTerminate();
  // A later launch or a reminder click: opens the status menu.
  void reopen();
  // What a later launch handed over: a sign-in redirect goes to the account, anything
  // else opens the status menu.
  void handleRequest(const QStringList& arguments);

  bool showInDock() const;
  void setShowInDock(bool show);

  // Preferences into the engine (under the controller's lock once it exists).
  void applyPreferences();

  // The status menu.
  MenuSnapshot menuSnapshot();
  void menuNeedsUpdate(QMenu& menu);
  void menuWillOpen(QMenu& menu);
  void menuDidClose(QMenu& menu);
  void perform(MenuAction action, const std::string& represented = {});

  // Actions.
  void recenter();
  void setMode(const std::string& rawValue);
  void retryKeyFetch();
  // The key-import dialog (AppDelegateChair.cpp).
  void importKeys();
  void showWelcome();
  void showHelp();
  void openAccessibilitySettings();
  void openReminderSettings();
  // Makes the Activity window on first use and brings it to the front.
  void showActivity();
  // Fresh content in the Activity window, when there is one.
  void refreshActivity();
  // Makes the Settings window on first use (AppDelegateSettings.cpp), refreshes it,
  // selects the tab of that title when one is given and brings it to the front.
  void openSettings(const std::optional<QString>& tab = std::nullopt);
  // The stored state into every tab of the Settings window, when there is one.
  void refreshSettings();
  void installAvailableUpdate();
  // The General tab's "Check for Updates…": a check that answers in an alert.
  void checkForUpdates();
  void quit();

  // The status timer's duty, also run after every change of the controller.
  void timerFired();
  // (was, now) when the chair was set up to send to an address this computer no
  // longer has.
  std::optional<std::pair<std::string, std::string>> wifiAddressChanged() const;
  void refreshIcon();
  void animTick();

  // Inspection.
  Engine& engine() { return engine_; }
  AppChair* controller() { return controller_.get(); }
  StatusItem* statusItem() { return statusItem_.get(); }
  QMenu* menu() { return menu_.get(); }
  QMenu* openMenu() { return openMenu_; }
  MenuWindow* activityWindow() { return activityWindow_.get(); }
  SettingsPresenter* settingsPresenter() { return settings_.get(); }
  const std::shared_ptr<HotKey>& recenterHotKey() const { return recenterHotKey_; }
  bool animationRunning() const;
  const TrayIconLook& look() const { return look_; }
  const TrayIconAnimator& animator() const { return animator_; }
  // The offset (quarter points) and look of the picture last given to the item.
  using IconKey = std::tuple<int, int, bool>;
  const std::optional<IconKey>& shownIcon() const { return shownIcon_; }
  int iconImagesDrawn() const { return imagesDrawn_; }

 private:
  void copyLegacyPreferences();
  bool reduceMotion() const;
  // A new status item when the tray came or went.
  void followTray();
  void wireStepEstimation(ShellActivity& activity);
  void showMark(double dx, double dy);
  void askForAccessibility();
  void tellOfHistoryKeptAside();
  void addSettingsShortcut();
  void refreshSettingsPreferences();
  // The status timer's Wi-Fi steps: a turn-off that waited for the cable, the end of
  // a set-up.
  void wifiTimerSteps();

  AppEnvironment env_;
  Defaults& defaults_;
  std::shared_ptr<InputSink> sink_;
  Engine engine_;
  std::shared_ptr<AppChair> controller_;
  std::unique_ptr<StatusItem> statusItem_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<MenuWindow> activityWindow_;
  std::unique_ptr<SettingsPresenter> settings_;
  std::unique_ptr<WifiBookkeeping> wifi_;
  QPointer<QMenu> openMenu_;
  QTimer* timer_ = nullptr;
  QTimer* animTimer_ = nullptr;
  std::unique_ptr<HotKeys> hotKeys_;
  std::shared_ptr<HotKey> recenterHotKey_;

  TrayIconLook look_;
  bool lookShown_ = false;
  TrayIconAnimator animator_;
  std::map<IconKey, QImage> icons_;
  std::optional<IconKey> shownIcon_;
  int imagesDrawn_ = 0;
};

}  // namespace oskavel
