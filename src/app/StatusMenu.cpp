/*
 * Turns a snapshot of the application's state into the status menu's texts and items, as plain
 * data without widgets. `build` decides which lines appear and in what order, and takes the
 * chair's part from `statusLine` and `activityLine`. An item's action also decides whether it can
 * be chosen, so lines that only inform carry none. The results depend on the arguments alone, and
 * `samePlaces` compares two lists by their separators to tell whether one can be patched into the
 * other.
 */
#include "app/StatusMenu.h"

#include <algorithm>

namespace oskavel {

namespace {

MenuItem item(std::string title, MenuAction action, std::string shortcut = {}) {
  MenuItem made;
  made.title = std::move(title);
  made.action = action;
  made.shortcut = std::move(shortcut);
  return made;
}

// An item whose window or dialog is not part of this build shows, disabled.
MenuItem itemIf(bool available, std::string title, MenuAction action, std::string shortcut = {}) {
  // `MenuItem::enabled` looks at the action alone, so `none` is what disables the item; its title
  // and shortcut stay.
  return item(std::move(title), available ? action : MenuAction::none, std::move(shortcut));
}

}  // namespace

std::string StatusMenu::statusLine(const MenuSnapshot& s) {
  using Status = MenuSnapshot::Status;
  switch (s.status) {
    case Status::waiting:
      return "Oskavel found, waiting for data\u2026";
    case Status::needsKeys:
      return s.label + " needs its keys";
    case Status::wrongKeys:
      return "The saved keys don't match " + s.label;
    case Status::fetchingKeys:
      return "Getting the keys for " + s.label + "\u2026";
    case Status::running:
      // A demo is named as such before the label and the Wi-Fi note are considered.
      if (s.isDemo) {
        return "Demo mode (no chair connected)";
      }
      return "Connected: " + s.label + (s.onWifi ? " (Wi-Fi)" : "");
    case Status::searching:
      return s.wifiHostStored ? "Looking for Oskavel\u2026 (USB cable or Wi-Fi)"
                              : "Looking for Oskavel\u2026 (plug in its USB cable)";
  }
  // Reached only by a value that is no enumerator. The switch has no default, so a compiler can
  // warn when a new status is left out.
  return {};
}

std::optional<std::string> StatusMenu::activityLine(const MenuSnapshot& s) {
  // A demo's step is shown whatever the status and takes the place of the stood-up line.
  if (s.demoActivity) {
    return "Simulating: " + *s.demoActivity;
  }
  return standLine(s);
}

std::optional<std::string> StatusMenu::standLine(const MenuSnapshot& s) {
  // Tests the demo's step again because callers may ask for this line alone, without going through
  // `activityLine`.
  if (!s.demoActivity && s.status == MenuSnapshot::Status::running && s.iconMuted) {
    return "Paused: stood up (sit back down to resume)";
  }
  return std::nullopt;
}

std::vector<MenuItem> StatusMenu::build(const MenuSnapshot& s) {
  using Status = MenuSnapshot::Status;
  std::vector<MenuItem> items;
  const bool running = s.status == Status::running;

  // A demo can be recentered even while the status is something other than running.
  if (running || s.isDemo) {
    items.push_back(
        item(s.engineMuted ? "Returned to seated" : "Recenter (sit in your neutral pose)",
             MenuAction::recenter, "Ctrl+Alt+R"));
    items.push_back(MenuItem::divider());
  }
  items.push_back(MenuItem::line(statusLine(s)));
  if (s.saveProblem) {
    items.push_back(MenuItem::line("\u26A0 Oskavel can't save your activity: " + *s.saveProblem));
  }

  if (s.gameClients > 0) {
    // Two clients with none playing read "2 games paused (mouse active)"; as soon as one plays, "2
    // games connected (mouse paused)".
    std::string games = s.gameClients == 1 ? "Game" : std::to_string(s.gameClients) + " games";
    games += s.gamesPlaying < 1 ? " paused (mouse active)" : " connected (mouse paused)";
    items.push_back(MenuItem::line(games));
  }

  if (auto line = activityLine(s)) {
    items.push_back(MenuItem::line(*line));
  }

  // While Wi-Fi is busy, the offer to set it up again is held back, even if the snapshot still
  // asks for it.
  if (s.wifiBusy) {
    items.push_back(MenuItem::line("Wi-Fi: talking to Oskavel\u2026 (keep the cable plugged in)"));
  } else if (s.status == Status::searching && s.wifiNeedsSetup) {
    items.push_back(itemIf(s.canShowWifiSettings, "\u26A0\uFE0F Wi-Fi needs setting up again\u2026",
                           MenuAction::showWifiSettings));
  }

  // Only missing or wrong keys bring up the ways to get them; during `fetchingKeys` neither the
  // message nor the items appear.
  if (s.status == Status::needsKeys || s.status == Status::wrongKeys) {
    if (s.keyFetchMessage) {
      items.push_back(MenuItem::line(*s.keyFetchMessage));
    }
    if (s.keyServerSetUp) {
      items.push_back(
          itemIf(s.canRetryKeyFetch, "Get Keys Automatically", MenuAction::retryKeyFetch));
    }
    items.push_back(itemIf(s.canImportKeys, "Import Keys\u2026", MenuAction::importKeys));
  }

  if (!s.accessibilityTrusted) {
    items.push_back(item("\u26A0\uFE0F Allow Accessibility access\u2026",
                         MenuAction::openAccessibilitySettings));
  }
  items.push_back(MenuItem::divider());

  for (Mode mode : allModes) {
    MenuItem entry = item(std::string(rawValue(mode)), MenuAction::setMode);
    // The mode items all send `setMode`, so this value is what tells the receiver which one was
    // chosen.
    entry.represented = std::string(rawValue(mode));
    entry.checked = mode == s.mode;
    items.push_back(entry);
  }
  items.push_back(MenuItem::divider());

  if (s.newerVersion) {
    items.push_back(item("Update to Oskavel " + *s.newerVersion + "\u2026",
                         MenuAction::installAvailableUpdate));
  }
  items.push_back(itemIf(s.canShowActivity, "Activity\u2026", MenuAction::showActivity));
  items.push_back(itemIf(s.canShowSettings, "Settings\u2026", MenuAction::showSettings, "Ctrl+,"));
  if (s.remindersUnavailable) {
    // Nothing to turn on or allow here: the item says so and opens what to do.
    items.push_back(
        item("\u26A0\uFE0F Reminders can't be shown\u2026", MenuAction::openReminderSettings));
  }
  items.push_back(MenuItem::divider());
  items.push_back(item("Quit Oskavel", MenuAction::quit, "Ctrl+Q"));
  return items;
}

// Titles, actions and check marks may differ; only the count and the separators matter. The sizes
// are compared first because `std::equal` with three iterators reads as many items from `next` as
// `open` has.
bool StatusMenu::samePlaces(const std::vector<MenuItem>& open, const std::vector<MenuItem>& next) {
  return open.size() == next.size() && std::equal(open.begin(), open.end(), next.begin(),
                                                  [](const MenuItem& a, const MenuItem& b) {
                                                    return a.separator == b.separator;
                                                  });
}

}  // namespace oskavel
