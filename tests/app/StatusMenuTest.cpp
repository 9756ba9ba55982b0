/*
 * Checks the status menu as plain data, with no widget involved: a MenuSnapshot goes into
 * StatusMenu::build, and the items that come back are flattened to strings and compared with whole
 * expected lists. One table covers wording, order, separators, shortcuts and check marks state by
 * state. The later tests cover the action and represented value behind an item, and the comparison
 * of two built lists by samePlaces. Snapshots start from their defaults and a case sets just what
 * it needs, so changing a default in MenuSnapshot can alter many expected lists at once.
 */
#include "app/StatusMenu.h"

#include <gtest/gtest.h>

#include <functional>

namespace oskavel {
namespace {

using Status = MenuSnapshot::Status;

// The items as one line each: "title [action] (shortcut) *" for a checked one, "--"
// for a separator, "title" alone for a disabled line.
std::vector<std::string> lines(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) {
    // A separator is written as "--" and nothing else of it is looked at, so a title or check mark
    // on one would go unnoticed here.
    if (item.separator) {
      out.push_back("--");
      continue;
    }
    std::string line = item.title;
    // The suffixes are added in a fixed order: disabled, then shortcut, then check mark. The
    // expected strings depend on it: a disabled Settings item reads "Settings… (disabled)
    // <Ctrl+,>", never the other way round.
    if (!item.enabled()) {
      line += " (disabled)";
    }
    if (!item.shortcut.empty()) {
      line += " <" + item.shortcut + ">";
    }
    if (item.checked) {
      line += " *";
    }
    out.push_back(line);
  }
  return out;
}

// The end of the menu as a default snapshot gives it: Scroll & Zoom is the checked mode, and
// Activity and Settings are disabled. It begins with its own separator, so the heads passed to
// with() must not end in one.
const std::vector<std::string> modesAndEnd = {"--",
                                              "Scroll & Zoom *",
                                              "Mouse",
                                              "WASD (games)",
                                              "Off",
                                              "--",
                                              "Activity\u2026 (disabled)",
                                              "Settings\u2026 (disabled) <Ctrl+,>",
                                              "--",
                                              "Quit Oskavel <Ctrl+Q>"};

// Takes the head by value because it is extended and returned. The tail is replaced as a whole: a
// case that changes the mode or enables a window has to spell out the entire end of the menu.
std::vector<std::string> with(std::vector<std::string> head,
                              const std::vector<std::string>& tail = modesAndEnd) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(StatusMenu, EveryStateShowsItsLines) {
  struct Case {
    const char* name;
    // Applied to a fresh default snapshot, so a case lists only its differences from the default.
    std::function<void(MenuSnapshot&)> set;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"searching without Wi-Fi", [](MenuSnapshot&) {},
       with({"Looking for Oskavel\u2026 (plug in its USB cable) (disabled)"})},
      {"searching with a Wi-Fi host", [](MenuSnapshot& s) { s.wifiHostStored = true; },
       with({"Looking for Oskavel\u2026 (USB cable or Wi-Fi) (disabled)"})},
      {"waiting for data", [](MenuSnapshot& s) { s.status = Status::waiting; },
       with({"Oskavel found, waiting for data\u2026 (disabled)"})},
      {"fetching keys",
       [](MenuSnapshot& s) {
         s.status = Status::fetchingKeys;
         // The label takes the place of the name in the status line; the cases that leave it unset
         // read "Oskavel" there.
         s.label = "Desk";
       },
       with({"Getting the keys for Desk\u2026 (disabled)"})},
      {"needs keys, no message", [](MenuSnapshot& s) { s.status = Status::needsKeys; },
       with({"Oskavel needs its keys (disabled)", "Get Keys Automatically",
             "Import Keys\u2026 (disabled)"})},
      {"needs keys, no way to fetch them",
       [](MenuSnapshot& s) {
         s.status = Status::needsKeys;
         // Being unable to retry only disables the fetch item, which keeps its place. Having no
         // key server, as in the next case, removes the item altogether.
         s.canRetryKeyFetch = false;
       },
       with({"Oskavel needs its keys (disabled)", "Get Keys Automatically (disabled)",
             "Import Keys\u2026 (disabled)"})},
      {"needs keys without a key server: only the import",
       [](MenuSnapshot& s) {
         s.status = Status::needsKeys;
         s.keyServerSetUp = false;
         // The message is a line of its own below the status line, and it is shown even though the
         // fetch item is gone.
         s.keyFetchMessage = "The key server is not set up.";
         s.canImportKeys = true;
       },
       with({"Oskavel needs its keys (disabled)", "The key server is not set up. (disabled)",
             "Import Keys\u2026"})},
      {"wrong keys with a fetch message",
       [](MenuSnapshot& s) {
         s.status = Status::wrongKeys;
         s.label = "Desk";
         s.keyFetchMessage = "The key server couldn't be reached.";
         s.canImportKeys = true;
       },
       with({"The saved keys don't match Desk (disabled)",
             "The key server couldn't be reached. (disabled)", "Get Keys Automatically",
             "Import Keys\u2026"})},
      {"running over USB",
       [](MenuSnapshot& s) {
         // While running, Recenter and a separator come before the status line. The other states
         // in this table start with the status line itself.
         s.status = Status::running;
         s.label = "Desk";
       },
       with({"Recenter (sit in your neutral pose) <Ctrl+Alt+R>", "--",
             "Connected: Desk (disabled)"})},
      {"running over Wi-Fi, stood up",
       [](MenuSnapshot& s) {
         s.status = Status::running;
         s.onWifi = true;
         // Both mute flags are set here. The first item becomes "Returned to seated" but keeps its
         // shortcut, and a paused line follows the connection line.
         s.engineMuted = true;
         s.iconMuted = true;
       },
       with({"Returned to seated <Ctrl+Alt+R>", "--", "Connected: Oskavel (Wi-Fi) (disabled)",
             "Paused: stood up (sit back down to resume) (disabled)"})},
      {"demo mode names its step and never the stand",
       [](MenuSnapshot& s) {
         s.status = Status::running;
         s.isDemo = true;
         // The icon is muted as in the case above, yet no paused line is expected, and the first
         // item keeps its usual Recenter title because the engine is not muted.
         s.iconMuted = true;
         s.demoActivity = "Lean forward";
       },
       with({"Recenter (sit in your neutral pose) <Ctrl+Alt+R>", "--",
             "Demo mode (no chair connected) (disabled)", "Simulating: Lean forward (disabled)"})},
      {"one game paused",
       [](MenuSnapshot& s) {
         s.status = Status::running;
         // One client with none playing gives the paused wording. The singular text has no number
         // in it, unlike the two-game case below.
         s.gameClients = 1;
       },
       with({"Recenter (sit in your neutral pose) <Ctrl+Alt+R>", "--",
             "Connected: Oskavel (disabled)", "Game paused (mouse active) (disabled)"})},
      {"two games, one playing",
       [](MenuSnapshot& s) {
         // The status stays at searching, which shows that the games line does not need a running
         // chair. One playing game out of two is enough for "mouse paused".
         s.gameClients = 2;
         s.gamesPlaying = 1;
       },
       with({"Looking for Oskavel\u2026 (plug in its USB cable) (disabled)",
             "2 games connected (mouse paused) (disabled)"})},
      {"Wi-Fi script running wins over the set-up warning",
       [](MenuSnapshot& s) {
         // Both flags are set on purpose: just the busy line may appear, with no set-up warning
         // next to it.
         s.wifiBusy = true;
         s.wifiNeedsSetup = true;
       },
       with({"Looking for Oskavel\u2026 (plug in its USB cable) (disabled)",
             "Wi-Fi: talking to Oskavel\u2026 (keep the cable plugged in) (disabled)"})},
      {"Wi-Fi needs setting up again",
       [](MenuSnapshot& s) {
         s.wifiNeedsSetup = true;
         s.canShowWifiSettings = true;
       },
       with({"Looking for Oskavel\u2026 (plug in its USB cable) (disabled)",
             "\u26A0\uFE0F Wi-Fi needs setting up again\u2026"})},
      {"not trusted to post input", [](MenuSnapshot& s) { s.accessibilityTrusted = false; },
       with({"Looking for Oskavel\u2026 (plug in its USB cable) (disabled)",
             "\u26A0\uFE0F Allow Accessibility access\u2026"})},
      {"mode Off, an update, reminders without a notification service and both windows",
       [](MenuSnapshot& s) {
         // Everything that alters the end of the menu is combined here, so this case passes its
         // own tail. The update line comes before Activity, and the reminders warning comes after
         // Settings.
         s.mode = Mode::off;
         s.newerVersion = "0.2.0";
         s.remindersUnavailable = true;
         s.canShowActivity = true;
         s.canShowSettings = true;
       },
       with({"Looking for Oskavel\u2026 (plug in its USB cable) (disabled)"},
            {"--", "Scroll & Zoom", "Mouse", "WASD (games)", "Off *", "--",
             "Update to Oskavel 0.2.0\u2026", "Activity\u2026", "Settings\u2026 <Ctrl+,>",
             "\u26A0\uFE0F Reminders can't be shown\u2026", "--", "Quit Oskavel <Ctrl+Q>"})},
  };
  for (const auto& c : cases) {
    // A new snapshot for each case keeps one case's settings out of the next. The check is an
    // EXPECT, so a failing case does not hide those after it.
    MenuSnapshot snapshot;
    c.set(snapshot);
    EXPECT_EQ(lines(StatusMenu::build(snapshot)), c.expected) << c.name;
  }
}

TEST(StatusMenu, ItemsCarryTheirActionsAndModes) {
  MenuSnapshot snapshot;
  // Running is needed for the check on the first item: in the default state the menu would open
  // with the disabled status line instead of Recenter.
  snapshot.status = Status::running;
  snapshot.mode = Mode::wasd;
  const auto items = StatusMenu::build(snapshot);
  EXPECT_EQ(items.front().action, MenuAction::recenter);
  std::vector<std::string> modes;
  for (const auto& item : items) {
    if (item.action == MenuAction::setMode) {
      // Collects the represented value rather than the title, as this is what tells the four
      // setMode items apart. The star shows that the check mark sits on the mode from the
      // snapshot.
      modes.push_back(item.represented + (item.checked ? "*" : ""));
    }
  }
  EXPECT_EQ(modes, (std::vector<std::string>{"Scroll & Zoom", "Mouse", "WASD (games)*", "Off"}));
  EXPECT_EQ(items.back().action, MenuAction::quit);
}

TEST(StatusMenu, AnOpenMenuIsPatchedOnlyWhileItsSeparatorsStayInPlace) {
  MenuSnapshot a;
  MenuSnapshot b = a;
  b.mode = Mode::mouse;
  b.gameClients = 0;
  // Only the check mark moves, from Scroll & Zoom to Mouse. Both lists have their separators at
  // indexes 1, 6 and 9, so the places match.
  EXPECT_TRUE(StatusMenu::samePlaces(StatusMenu::build(a), StatusMenu::build(b)));
  MenuSnapshot running = a;
  running.status = Status::running;
  // Running adds Recenter and a separator in front: the separators go from 1, 6, 9 to 1, 3, 8, 11.
  EXPECT_FALSE(StatusMenu::samePlaces(StatusMenu::build(a), StatusMenu::build(running)));
  MenuSnapshot game = a;
  game.gameClients = 1;
  // A single extra line is enough to fail: the games line takes index 1 and pushes the first
  // separator to index 2.
  EXPECT_FALSE(StatusMenu::samePlaces(StatusMenu::build(a), StatusMenu::build(game)));
}

}  // namespace
}  // namespace oskavel
