#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Mode.h"

namespace oskavel {

// What the status menu shows, read from the controller, the engine, the preferences
// and the services just before the menu is built.
struct MenuSnapshot {
  enum class Status { waiting, needsKeys, wrongKeys, fetchingKeys, running, searching };

  Status status = Status::searching;
  std::string label = "Oskavel";  // the name of the chair the status is about
  bool isDemo = false;
  bool engineMuted = false;  // read through the controller's lock for this build
  bool iconMuted = false;    // the mute flag the icon animation last saw
  bool onWifi = false;
  bool wifiHostStored = false;  // a text under "wifiHost"
  int gameClients = 0;
  int gamesPlaying = 0;
  std::optional<std::string> demoActivity;
  bool wifiBusy = false;
  bool wifiNeedsSetup = false;
  std::optional<std::string> keyFetchMessage;
  bool accessibilityTrusted = true;
  Mode mode = Mode::scroll;
  std::optional<std::string> newerVersion;  // an available update newer than this one
  // Reminders are on, but no notification service runs to show them.
  bool remindersUnavailable = false;
  std::optional<std::string> saveProblem;  // why the logs cannot be saved, while so

  // Which of the menu's windows and dialogs this build has; an item whose target is
  // missing is shown disabled.
  bool canRetryKeyFetch = true;
  // None set up: keys come in only by import, and no item offers to get them.
  bool keyServerSetUp = true;
  bool canImportKeys = false;
  bool canShowActivity = false;
  bool canShowSettings = false;
  bool canShowWifiSettings = false;
};

// The actions the status menu's items send.
enum class MenuAction {
  none,  // a disabled line
  recenter,
  setMode,
  retryKeyFetch,
  importKeys,
  openAccessibilitySettings,
  showWifiSettings,
  installAvailableUpdate,
  showActivity,
  showSettings,
  openReminderSettings,
  quit,
};

// One line of the menu as data.
struct MenuItem {
  bool separator = false;
  std::string title;
  MenuAction action = MenuAction::none;
  std::string represented;  // the mode's raw value for setMode
  bool checked = false;
  std::string shortcut;  // as Qt writes key sequences: "Ctrl+Alt+R"

  bool enabled() const { return action != MenuAction::none; }
  static MenuItem line(std::string title) {
    MenuItem item;
    item.title = std::move(title);
    return item;
  }
  static MenuItem divider() {
    MenuItem item;
    item.separator = true;
    return item;
  }
  bool operator==(const MenuItem&) const = default;
};

// The status menu, built afresh from a snapshot each time it opens.
struct StatusMenu {
  static std::vector<MenuItem> build(const MenuSnapshot& snapshot);
  // The status line for a status.
  static std::string statusLine(const MenuSnapshot& snapshot);
  // The line under it while the chair runs: the demo's step, or that the user stood
  // up; none otherwise.
  static std::optional<std::string> activityLine(const MenuSnapshot& snapshot);
  // Only the stood-up line of those (the demo's steps come and go too often to
  // follow anywhere but in the open menu).
  static std::optional<std::string> standLine(const MenuSnapshot& snapshot);
  // Whether an open menu can be patched in place to show `next`: the same number of
  // items and separators at the same places.
  static bool samePlaces(const std::vector<MenuItem>& open, const std::vector<MenuItem>& next);
};

}  // namespace oskavel
