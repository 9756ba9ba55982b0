/*
 * Checks the words, tones and button states of the Wi-Fi tab, which WifiTabTexts::refresh() works
 * out from a Facts value and the result line shown before it. Every test but the last starts from
 * onTheCable(), changes a few facts and compares parts of the returned View with the lines
 * expected. The time is itself a fact, fixed here, so ages come out the same in each run. The last
 * test calls the small helpers for ages and addresses directly.
 */
#include "settings/WifiTabTexts.h"

#include <gtest/gtest.h>

#include <functional>

namespace oskavel {
namespace {

using Facts = WifiTabTexts::Facts;
using Line = WifiTabTexts::Line;
using Tone = WifiTabTexts::Tone;
using View = WifiTabTexts::View;

// In seconds. Only differences from it count, so a report from `now - 7200` may lie below zero.
constexpr double now = 1000;

// A chair on the cable, streaming, never set up; this computer on "Home".
Facts onTheCable() {
  // Facts not assigned here keep their defaults. With no host among them, the chair counts as not
  // set up.
  Facts f;
  f.running = true;
  f.canSetUp = true;
  f.now = now;
  f.mac = MacNetwork::Link::wifi("Home", "192.168.1.5");
  return f;
}

// Works on a copy, so the caller has to use the returned value. The host equals this computer's
// address in onTheCable(); a different one would bring up the "Set up again" line instead.
Facts setUp(Facts f) {
  f.host = "192.168.1.5";
  f.ssid = "Home";
  return f;
}

// A line that is shown. Hidden lines are written out in the tables with `false` as their third
// value.
Line line(std::string text, Tone tone) {
  return {std::move(text), tone, true};
}

// For tests in which no earlier result line is on the screen.
View refresh(const Facts& f) {
  return WifiTabTexts::refresh(f, {});
}

TEST(WifiTabTexts, TheStateLineTakesTheFirstRowThatApplies) {
  // Several rows meet the conditions of more than one state, which is what pins the order. A chair
  // that is set up and on Wi-Fi reads as connected, a running script or a switched-off Wi-Fi wins
  // over "Not set up", and a changed address wins over "Set up".
  const struct {
    const char* name;
    std::function<void(Facts&)> tweak;
    Line status;
    Line detail;
  } cases[] = {
      {"never set up",
       [](Facts&) {},
       line("Not set up", Tone::secondary),
       {"", Tone::secondary, false}},
      {"on Wi-Fi and running",
       [](Facts& f) {
         f = setUp(f);
         f.onWifi = true;
         f.senderAddress = "192.168.1.37";
       },
       line("\u25CF Connected over Wi-Fi", Tone::green),
       line("Receiving from Oskavel at 192.168.1.37 on \u201CHome\u201D.", Tone::secondary)},
      {"on Wi-Fi, no data yet",
       [](Facts& f) {
         // With no sender address the text shows "?", and with no network name for the chair it
         // leaves out the "on" part, although this computer's own network is known.
         f.onWifi = true;
         f.running = false;
       },
       line("\u25CF On Wi-Fi, waiting for data\u2026", Tone::green),
       line("Receiving from Oskavel at ?.", Tone::secondary)},
      {"setting up", [](Facts& f) { f.state = WifiSetupState::running(); },
       line("Setting up Wi-Fi\u2026", Tone::label),
       line("Keep the cable plugged in.", Tone::secondary)},
      {"checking", [](Facts& f) { f.state = WifiSetupState::checking(); },
       line("Asking Oskavel about its Wi-Fi\u2026", Tone::label),
       line("Keep the cable plugged in.", Tone::secondary)},
      {"turning off", [](Facts& f) { f.state = WifiSetupState::turningOff(); },
       line("Turning off Oskavel's Wi-Fi\u2026", Tone::label),
       line("Keep the cable plugged in.", Tone::secondary)},
      {"off, sent",
       [](Facts& f) { f.wifiOff = true; },
       line("Off \u00B7 using the USB cable", Tone::secondary),
       {"", Tone::secondary, false}},
      {"off, still to send",
       [](Facts& f) {
         f.wifiOff = true;
         // The switch-off has not reached the chair yet, so the detail line asks for the cable.
         // Without this flag the detail is hidden.
         f.wifiOffPending = true;
       },
       line("Off \u00B7 using the USB cable", Tone::secondary),
       line("Plug in the cable once to switch it off on Oskavel too.", Tone::secondary)},
      {"this computer's address changed",
       [](Facts& f) {
         f = setUp(f);
         // The host from setUp() still ends in .5 while the computer is now at .9. The text names
         // the old address first.
         f.mac = MacNetwork::Link::wifi("Home", "192.168.1.9");
       },
       line("\u26A0\uFE0F Set up again", Tone::orange),
       line("This computer's address changed (192.168.1.5 \u2192 192.168.1.9).", Tone::secondary)},
      {"set up, on the cable", [](Facts& f) { f = setUp(f); },
       line("Set up \u00B7 on the USB cable now", Tone::label),
       line("Oskavel sends to this computer (192.168.1.5) over \u201CHome\u201D.",
            Tone::secondary)},
      {"set up, its data already heard",
       [](Facts& f) {
         f = setUp(f);
         // Without a network name the detail ends after the address, with no "over" part.
         f.ssid.reset();
         // Data heard four seconds ago over Wi-Fi turns "on the USB cable now" into "Ready".
         f.seen = std::make_pair(std::string("192.168.1.37"), now - 4);
       },
       line("\u25CF Ready: unplug the cable to use Wi-Fi", Tone::green),
       line("Oskavel sends to this computer (192.168.1.5).", Tone::secondary)},
      {"set up, no chair",
       [](Facts& f) {
         f = setUp(f);
         f.running = false;
       },
       line("Set up \u00B7 not receiving", Tone::secondary),
       line("Oskavel sends to this computer (192.168.1.5) over \u201CHome\u201D.",
            Tone::secondary)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh facts for each row, so no tweak carries over into the next.
    Facts f = onTheCable();
    c.tweak(f);
    const View view = refresh(f);
    EXPECT_EQ(view.status, c.status);
    EXPECT_EQ(view.detail, c.detail);
  }
}

TEST(WifiTabTexts, TheChairsReportShowsItsAddressSignalAndAge) {
  // The rows sit at the edges of the wording: -76 dBm is called weak and -75 is not, 2 seconds is
  // "just now" and 12 is counted. A missing signal drops only that part of the text, while a
  // missing address turns the whole line into the red one. With no report there is no line.
  const struct {
    std::optional<WifiChairStatus> report;
    Line chair;
  } cases[] = {
      {std::nullopt, {}},
      {WifiChairStatus{"192.168.1.37", -76, now - 12},
       line("Oskavel is on the network as 192.168.1.37, signal -76 dBm (weak) \u00B7 checked 12 s "
            "ago",
            Tone::label)},
      {WifiChairStatus{"192.168.1.37", -75, now - 2},
       line("Oskavel is on the network as 192.168.1.37, signal -75 dBm \u00B7 checked just now",
            Tone::label)},
      {WifiChairStatus{"192.168.1.37", std::nullopt, now - 600},
       line("Oskavel is on the network as 192.168.1.37 \u00B7 checked 10 min ago", Tone::label)},
      {WifiChairStatus{std::nullopt, std::nullopt, now - 7200},
       line("Oskavel isn't on the network (checked 2 h ago)", Tone::red)},
  };
  for (const auto& c : cases) {
    Facts f = onTheCable();
    f.chair = c.report;
    EXPECT_EQ(refresh(f).chair, c.chair);
  }
}

TEST(WifiTabTexts, TheReachLineWaitsForRecentDataOrALongSilence) {
  // Starts with the full stop, so that it can follow the sentence directly or come after "(last 6
  // s ago)".
  const std::string farAway =
      ". Check it's the same network, and that no firewall on this computer blocks UDP port "
      "3000.";
  // Data 4 seconds old still counts as arriving, and data 6 seconds old does not. The red line
  // then also waits for the chair's report to age: at 8 seconds nothing is shown yet, at 9 it is.
  // With neither data nor a report there is nothing to judge by, and the line stays empty.
  const struct {
    const char* name;
    std::optional<double> heardAgo;
    std::optional<double> reportedAgo;
    Line reach;
  } cases[] = {
      {"heard 4 s ago", 4.0, std::nullopt,
       line("\u2713 Oskavel's Wi-Fi data reaches this computer (from 192.168.1.37).", Tone::green)},
      {"heard 6 s ago, reported 8 s ago", 6.0, 8.0, {}},
      {"heard 6 s ago, reported 9 s ago", 6.0, 9.0,
       line("\u2717 Nothing from Oskavel's Wi-Fi reaches this computer (last 6 s ago)" + farAway,
            Tone::red)},
      {"never heard, reported long ago", std::nullopt, 120.0,
       line("\u2717 Nothing from Oskavel's Wi-Fi reaches this computer" + farAway, Tone::red)},
      {"never heard, never reported", std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Facts f = setUp(onTheCable());
    // An empty optional leaves the fact unset, which stands for "never".
    if (c.heardAgo) {
      f.seen = std::make_pair(std::string("192.168.1.37"), now - *c.heardAgo);
    }
    if (c.reportedAgo) {
      f.chair = WifiChairStatus{"192.168.1.37", -61, now - *c.reportedAgo};
    }
    EXPECT_EQ(refresh(f).reach, c.reach);
  }
  // Data heard this very moment would give the green line on the cable. On Wi-Fi the state line
  // already says that data arrives, so this one is hidden.
  Facts onWifi = setUp(onTheCable());
  onWifi.onWifi = true;
  onWifi.seen = std::make_pair(std::string("192.168.1.37"), now);
  EXPECT_FALSE(refresh(onWifi).reach.visible) << "hidden while the chair is on Wi-Fi";
}

TEST(WifiTabTexts, ThisComputersLineAndTheSameNetworkNote) {
  // The note needs two known names that differ, and letter case counts: "home" against "Home"
  // shows it. If nothing is typed, the computer's network name is unknown, or it is on a wire or
  // on no network, there is nothing to compare and no note.
  const struct {
    const char* name;
    MacNetwork::Link mac;
    std::string typed;
    Line macLine;
    bool sameNote;
  } cases[] = {
      {"same network", MacNetwork::Link::wifi("Home", "192.168.1.5"), "Home",
       line("This computer: \u201CHome\u201D \u00B7 192.168.1.5", Tone::label), false},
      {"letter case differs", MacNetwork::Link::wifi("Home", "192.168.1.5"), "home",
       line("This computer: \u201CHome\u201D \u00B7 192.168.1.5", Tone::label), true},
      {"nothing typed", MacNetwork::Link::wifi("Home", "192.168.1.5"), "",
       line("This computer: \u201CHome\u201D \u00B7 192.168.1.5", Tone::label), false},
      {"name unknown", MacNetwork::Link::wifi(std::nullopt, "192.168.1.5"), "Cottage",
       line("This computer: Wi-Fi \u00B7 192.168.1.5", Tone::label), false},
      {"wired", MacNetwork::Link::wired("10.0.0.4"), "Home",
       line("This computer: Ethernet \u00B7 10.0.0.4", Tone::label), false},
      {"no network", MacNetwork::Link::none(), "Home",
       line("This computer isn't on a network", Tone::red), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Facts f = onTheCable();
    f.mac = c.mac;
    f.typedName = c.typed;
    const View view = refresh(f);
    EXPECT_EQ(view.mac, c.macLine);
    EXPECT_EQ(view.sameNote.visible, c.sameNote);
    if (c.sameNote) {
      // The note names the network this computer is on, not the name that was typed.
      EXPECT_EQ(view.sameNote,
                line("This computer is on \u201CHome\u201D. Oskavel has to be on the same network.",
                     Tone::orange));
    }
    EXPECT_FALSE(view.nameButtonVisible) << "no permission to ask for on Linux";
  }
  Facts denied = onTheCable();
  denied.mac = MacNetwork::Link::wifi(std::nullopt, "192.168.1.5");
  // The button depends on this fact. The "name unknown" row above also lacks the network name, yet
  // shows no button, because there the permission was not denied.
  denied.nameDenied = true;
  const View view = refresh(denied);
  EXPECT_TRUE(view.nameButtonVisible);
  EXPECT_EQ(view.nameButtonTitle, "Show Name\u2026");
}

TEST(WifiTabTexts, ButtonsFollowTheCableAndTheScript) {
  Facts fresh = onTheCable();
  View view = refresh(fresh);
  EXPECT_TRUE(view.setUpEnabled);
  EXPECT_EQ(view.setUpTitle, "Set Up Wi-Fi");
  EXPECT_TRUE(view.checkEnabled && view.checkVisible);
  EXPECT_TRUE(view.offEnabled && view.offVisible);
  EXPECT_FALSE(view.cableNoteVisible);
  EXPECT_FALSE(view.copyVisible) << "no script has run";
  EXPECT_FALSE(view.result.visible);

  Facts running = setUp(onTheCable());
  running.state = WifiSetupState::running();
  // Setting up is not possible at this moment, which on its own would call for the cable note. The
  // running state holds the note back.
  running.canSetUp = false;
  // There is a transcript to copy, so it is the running script alone that hides the copy button.
  running.transcriptEmpty = false;
  view = refresh(running);
  EXPECT_FALSE(view.setUpEnabled);
  EXPECT_EQ(view.setUpTitle, "Set Up Again");
  EXPECT_FALSE(view.checkEnabled);
  EXPECT_FALSE(view.offEnabled);
  EXPECT_FALSE(view.cableNoteVisible) << "a script runs: the cable is in";
  EXPECT_FALSE(view.copyVisible) << "hidden while a script runs";

  // No script is running now, so the same `canSetUp = false` does show the cable note and the
  // transcript can be copied.
  Facts unplugged = onTheCable();
  unplugged.running = false;
  unplugged.canSetUp = false;
  unplugged.transcriptEmpty = false;
  view = refresh(unplugged);
  EXPECT_TRUE(view.cableNoteVisible);
  EXPECT_TRUE(view.copyVisible);

  // Differs from the case before only in `wifiOff`, so that fact alone hides the Check and Off
  // buttons.
  Facts off = unplugged;
  off.wifiOff = true;
  view = refresh(off);
  EXPECT_FALSE(view.checkVisible);
  EXPECT_FALSE(view.offVisible);
}

// A finished script's outcome replaces what was shown, as "failed" does with the refusal.
// Otherwise a red line stays and a line of another tone is hidden. A hidden line keeps its words
// and tone; only its visible flag changes.
TEST(WifiTabTexts, TheResultLineShowsTheOutcomeAndKeepsARefusal) {
  // Stands for a message already on the screen when refresh() runs. It is the red tone that the
  // kept rows have in common.
  const Line refused = line("The password must be 8 to 60 characters.", Tone::red);
  const Line earlier = line("", Tone::secondary);
  const struct {
    const char* name;
    WifiSetupState state;
    bool onWifi;
    Line shown;
    Line result;
    // Has a default so that only the last row needs to set it. There the script's state still says
    // "done" although Wi-Fi has since been turned off, and the message about unplugging the cable
    // must go.
    bool wifiOff = false;
  } cases[] = {
      {"done", WifiSetupState::done("192.168.1.5"), false, earlier,
       line("\u2713 Wi-Fi is set up. Unplug the cable to use it.", Tone::green)},
      {"failed", WifiSetupState::failed("Oskavel didn't answer."), false, refused,
       line("Didn't work: Oskavel didn't answer.", Tone::red)},
      {"off", WifiSetupState::off(), false, earlier, line("\u2713 Wi-Fi is off.", Tone::green)},
      {"a refusal stays while idle", WifiSetupState::idle(), false, refused, refused},
      {"a refusal stays while busy", WifiSetupState::checking(), false, refused, refused},
      {"done while on Wi-Fi keeps a refusal", WifiSetupState::done("192.168.1.5"), true, refused,
       refused},
      {"other texts go",
       WifiSetupState::idle(),
       false,
       line("\u2713 Wi-Fi is off.", Tone::green),
       {"\u2713 Wi-Fi is off.", Tone::green, false}},
      {"done, then turned off before the chair heard of it",
       WifiSetupState::done("192.168.1.5"),
       false,
       line("\u2713 Wi-Fi is set up. Unplug the cable to use it.", Tone::green),
       {"\u2713 Wi-Fi is set up. Unplug the cable to use it.", Tone::green, false},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Facts f = setUp(onTheCable());
    f.state = c.state;
    f.onWifi = c.onWifi;
    f.wifiOff = c.wifiOff;
    // The line on the screen goes in as the second argument, and the one to show next comes out.
    // This is how a refusal lasts from one refresh to the next.
    EXPECT_EQ(WifiTabTexts::refresh(f, c.shown).result, c.result);
  }
}

TEST(WifiTabTexts, AgesAndAddresses) {
  // Ages are cut down, not rounded: 59.5 seconds is "59 s ago" and 3599 seconds is 59 minutes.
  // Counting starts at exactly 5 seconds, and a time in the future, here -3, reads "just now". The
  // huge value gives the same hours as 1e12 seconds would, so the age is limited before it becomes
  // a whole number.
  const std::pair<double, const char*> ages[] = {
      {-3, "just now"},  {4.99, "just now"},   {5, "5 s ago"},    {59.5, "59 s ago"},
      {60, "1 min ago"}, {3599, "59 min ago"}, {3600, "1 h ago"}, {1e300, "277777777 h ago"}};
  for (const auto& [seconds, text] : ages) {
    EXPECT_EQ(WifiTabTexts::ago(seconds), text) << seconds;
  }
  using Pair = std::pair<std::string, std::string>;
  // Gives the old address first and the new one second, the order in which the state line prints
  // them.
  EXPECT_EQ(WifiTabTexts::addressChanged("192.168.1.5", "192.168.1.9"),
            (Pair{"192.168.1.5", "192.168.1.9"}));
  // No change is reported when the two are equal or when either is unknown, so a computer without
  // a network does not ask for a new setup.
  EXPECT_EQ(WifiTabTexts::addressChanged("192.168.1.5", "192.168.1.5"), std::nullopt);
  EXPECT_EQ(WifiTabTexts::addressChanged(std::nullopt, "192.168.1.5"), std::nullopt);
  EXPECT_EQ(WifiTabTexts::addressChanged("192.168.1.5", std::nullopt), std::nullopt);
  EXPECT_EQ(WifiTabTexts::address(MacNetwork::Link::none()), std::nullopt);
  // A wired link has an address just as a Wi-Fi link does; only no link at all gives none.
  EXPECT_EQ(WifiTabTexts::address(MacNetwork::Link::wired("10.0.0.4")), "10.0.0.4");
}

}  // namespace
}  // namespace oskavel
