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
#include "app/StatusItem.h"
#include "app/StatusMenu.h"
#include "app/TrayIconState.h"
#include "app/UinputRule.h"
#include "ui/Alert.h"

#include <QMenu>
class QTimer;

namespace oskavel {

class AppServices;
class Defaults;
class GlobalHotKey;
class MacNetwork;
class KeychainQueue;
class SettingsPresenter;
class InputSink;
class SaveHealth;
class MotionPreference;
class TrayHost;
class UpdateCheck;
class Usage;
class WifiBookkeeping;

// What the application delegate is built on, every service already built and wired
// to the others; the composition root gives the real ones, tests give fakes.
struct AppEnvironment {
  Defaults* defaults = nullptr;
  // The device controller on the engine; required.
  std::shared_ptr<AppChair> chair;
  // The engine's event poster; the delegate keeps it alive and hands it to the engine
  // at launch (the engine only refers to it).
  std::shared_ptr<InputSink> sink;
  Usage* usage = nullptr;
  // The account, activity tracking, the simulator hook and the update schedule (none:
  // only the controller and the usage service run).
  AppServices* services = nullptr;
  // Makes the Activity window on the menu's first "Activity…" (none: the item is
  // disabled).
  std::function<std::unique_ptr<MenuWindow>()> makeActivityWindow;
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
  // The udev rule that lets this session open uinput, as the Accessibility alert names it.
  UinputRule uinputRule = UinputRule::standard();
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
  // The chair's Wi-Fi set-up: the secret store's queue for the saved Wi-Fi passwords
  // (none: none are offered or saved) and this computer's network (none: it reads as
  // no network).
  KeychainQueue* secrets = nullptr;
  MacNetwork* macNetwork = nullptr;
  // The key file the user picks for an import; none when cancelled. Empty: keys can
  // only be pasted.
  std::function<std::optional<QString>()> chooseKeyFile;
  // The host of the key server in use, which the import dialog names; empty (or none)
  // where no key server is set up: keys then come in only by import, and the welcome,
  // the Oskavels tab and the dialogs say so.
  std::function<std::string()> keyServerHost;
  // From the end of start-up to the welcome, or to the Accessibility alert.
  std::chrono::milliseconds welcomeDelay{500};
  std::chrono::milliseconds statusInterval{1000};
  // How long the first status item waits for a tray host that has not answered yet
  // (TrayHost::settled); then it follows whatever the host says.
  std::chrono::milliseconds trayAnswerWait{500};
  std::chrono::milliseconds animationInterval{33};
};

// The application's spine: starts every service in order, keeps the tray icon and its
// menu current, applies the preferences to the engine, answers the menu's actions and
// the recenter hot key, welcomes a new user and shuts down in order. Main thread.
class AppDelegate : public QObject {
 public:
  static const char* const legacySuites[2];
  // The preferences copied from them, in this order.
  static const std::array<std::string_view, 18> legacyKeys;
  // Where the browser sends the account's sign-in back to.
  static const char* const authCallbackPrefix;

  // Throws std::invalid_argument without defaults or a controller.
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
  // The host of the key server in use; empty when none is set up.
  std::string keyServerHost() const;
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

  // Told when a status item made after start-up holds its icon: the first one, made
  // once the tray has answered, or a new one for a tray that came or went.
  std::function<void()> onStatusItemMade;

  // Inspection.
  StatusItem* statusItem() { return statusItem_.get(); }
  QMenu* menu() { return menu_.get(); }
  QMenu* openMenu() { return openMenu_; }
  MenuWindow* activityWindow() { return activityWindow_.get(); }
  SettingsPresenter* settingsPresenter() { return settings_.get(); }
  const std::shared_ptr<HotKey>& recenterHotKey() const { return recenterHotKey_; }
  bool animationRunning() const;
  // The status timer runs (only while the menu is open, the Settings window shows its
  // Wi-Fi or Oskavels tab, or a Wi-Fi set-up runs); the icon at rest waits for the
  // engine to move.
  bool statusTimerRunning() const;
  bool iconWaitsForTheEngine() const { return iconWatched_; }
  const TrayIconLook& look() const { return look_; }
  const TrayIconAnimator& animator() const { return animator_; }
  // The offset (quarter points) and look of the picture last given to the item.
  using IconKey = std::tuple<int, int, bool>;
  const std::optional<IconKey>& shownIcon() const { return shownIcon_; }

 private:
  void copyLegacyPreferences();
  // The chair's part of the menu's snapshot: what the status line and the icon need.
  MenuSnapshot statusSnapshot(const ChairSnapshot& chair);
  // A new status item, given the menu; its window's closing asks whether to quit.
  void makeStatusItem();
  void askToQuitWithoutTray();
  bool reduceMotion() const;
  // A new status item when the tray came or went, or the first one once the tray's
  // host has answered.
  void followTray();
  void replaceStatusItem();
  void showMark(double dx, double dy);
  void startAnimation();
  void stopAnimation();
  void watchEngineForIcon(bool on);
  bool statusTimerNeeded();
  void followStatusTimer();
  void followChairForActivity();
  void askForAccessibility();
  void tellOfHistoryKeptAside();
  void addSettingsShortcut();
  void refreshSettingsPreferences();
  // The status timer's Wi-Fi steps: a turn-off that waited for the cable, the end of
  // a set-up.
  void wifiTimerSteps();

  AppEnvironment env_;
  Defaults& defaults_;
  const std::shared_ptr<AppChair> controller_;
  const std::shared_ptr<InputSink> sink_;
  std::unique_ptr<StatusItem> statusItem_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<MenuWindow> activityWindow_;
  std::unique_ptr<SettingsPresenter> settings_;
  std::unique_ptr<WifiBookkeeping> wifi_;
  QPointer<QMenu> openMenu_;
  QTimer* timer_ = nullptr;
  QTimer* animTimer_ = nullptr;
  bool iconWatched_ = false;
  bool chairRunning_ = false;  // as the Activity window was last told
  std::unique_ptr<HotKeys> hotKeys_;
  std::shared_ptr<HotKey> recenterHotKey_;

  TrayIconLook look_;
  bool lookShown_ = false;
  bool askingToQuit_ = false;
  bool reopenWhenMade_ = false;
  TrayIconAnimator animator_;
  std::optional<IconKey> shownIcon_;
};

}  // namespace oskavel
