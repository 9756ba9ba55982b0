#include "settings/WifiTabTexts.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace oskavel {

const char* const WifiTabTexts::title = "Wi-Fi";
const char* const WifiTabTexts::bandWarning = "\u26A0\uFE0F  2.4 GHz networks only.";
const char* const WifiTabTexts::namePlaceholder = "Network name (2.4 GHz)";
const char* const WifiTabTexts::cableNote = "Plug in Oskavel's USB cable to set up Wi-Fi.";
const char* const WifiTabTexts::noNetwork =
    "This computer isn't on a network. Connect it to Wi-Fi or Ethernet first.";
const char* const WifiTabTexts::setUpTitle = "Set Up Wi-Fi";
const char* const WifiTabTexts::setUpAgainTitle = "Set Up Again";

namespace {

using Line = WifiTabTexts::Line;
using Tone = WifiTabTexts::Tone;

// A datagram younger than this many seconds counts as recent; at exactly 5 it no longer does.
constexpr double recentSeconds = 5;
// The red reach line waits until the chair's report is older than this, which gives its data time
// to arrive first.
constexpr double reportPatience = 8;
// Signal strength in dBm is negative and stronger towards zero: -80 is called weak, -75 is not.
constexpr int weakSignal = -75;

// A line is visible exactly when it has text, so callers hide one by passing an empty string. The
// flag is taken before the move, because the content of a moved-from string can't be relied on.
Line shown(std::string text, Tone tone) {
  const bool visible = !text.empty();
  return {std::move(text), tone, visible};
}

std::string quoted(const std::string& text) {
  return "\u201C" + text + "\u201D";
}

// The state line and the detail under it, by the first row that applies.
std::pair<Line, Line> stateLines(const WifiTabTexts::Facts& f, bool seenRecent) {
  using Kind = WifiSetupState::Kind;
  const std::string keepCable = "Keep the cable plugged in.";
  // A live Wi-Fi link comes before everything else, even a step still in progress or wifiOff being
  // set.
  if (f.onWifi) {
    return {
        shown(f.running ? "\u25CF Connected over Wi-Fi" : "\u25CF On Wi-Fi, waiting for data\u2026",
              Tone::green),
        shown("Receiving from Oskavel at " + f.senderAddress.value_or("?") +
                  (f.ssid ? " on " + quoted(*f.ssid) + "." : "."),
              Tone::secondary)};
  }
  if (f.state.kind == Kind::running) {
    return {shown("Setting up Wi-Fi\u2026", Tone::label), shown(keepCable, Tone::secondary)};
  }
  if (f.state.kind == Kind::checking) {
    return {shown("Asking Oskavel about its Wi-Fi\u2026", Tone::label),
            shown(keepCable, Tone::secondary)};
  }
  if (f.state.kind == Kind::turningOff) {
    return {shown("Turning off Oskavel's Wi-Fi\u2026", Tone::label),
            shown(keepCable, Tone::secondary)};
  }
  // The detail is empty, and therefore hidden, unless the switch-off still has to reach the chair
  // over the cable.
  if (f.wifiOff) {
    return {shown("Off \u00B7 using the USB cable", Tone::secondary),
            shown(f.wifiOffPending ? "Plug in the cable once to switch it off on Oskavel too." : "",
                  Tone::secondary)};
  }
  // Every row below dereferences f.host and depends on this return.
  if (!f.host) {
    return {shown("Not set up", Tone::secondary), shown("", Tone::secondary)};
  }
  // Without a current address addressChanged returns none, so being offline is not reported as a
  // changed address.
  if (auto changed = WifiTabTexts::addressChanged(f.host, WifiTabTexts::address(f.mac))) {
    return {shown("\u26A0\uFE0F Set up again", Tone::orange),
            shown("This computer's address changed (" + changed->first + " \u2192 " +
                      changed->second + ").",
                  Tone::secondary)};
  }
  const Line sends = shown("Oskavel sends to this computer (" + *f.host + ")" +
                               (f.ssid ? " over " + quoted(*f.ssid) : "") + ".",
                           Tone::secondary);
  // onWifi was ruled out at the top, so data is coming by another link here; recent datagrams show
  // that Wi-Fi would work as well.
  if (f.running) {
    return {seenRecent ? shown("\u25CF Ready: unplug the cable to use Wi-Fi", Tone::green)
                       : shown("Set up \u00B7 on the USB cable now", Tone::label),
            sends};
  }
  return {shown("Set up \u00B7 not receiving", Tone::secondary), sends};
}

Line chairLine(const WifiTabTexts::Facts& f) {
  if (!f.chair) {
    return {};
  }
  const std::string age = WifiTabTexts::ago(f.now - f.chair->at);
  // A report without an IP means the chair has not joined a network, so the signal is not
  // mentioned even if the report has one.
  if (!f.chair->ip) {
    return shown("Oskavel isn't on the network (checked " + age + ")", Tone::red);
  }
  std::string text = "Oskavel is on the network as " + *f.chair->ip;
  if (f.chair->rssi) {
    text += ", signal " + std::to_string(*f.chair->rssi) + " dBm";
    if (*f.chair->rssi < weakSignal) {
      text += " (weak)";
    }
  }
  return shown(text + " \u00B7 checked " + age, Tone::label);
}

Line reachLine(const WifiTabTexts::Facts& f, bool seenRecent) {
  if (f.onWifi) {
    return {};
  }
  // f.seen is dereferenced on the strength of seenRecent, which refresh sets only when f.seen has
  // a value. A caller must not pass true otherwise.
  if (seenRecent) {
    return shown("\u2713 Oskavel's Wi-Fi data reaches this computer (from " + f.seen->first + ").",
                 Tone::green);
  }
  // Silence is reported only when the chair says it has an address and has had time to send: with
  // a report 3 seconds old the line stays hidden, with one 9 seconds old it turns red.
  if (f.running && f.chair && f.chair->ip && f.now - f.chair->at > reportPatience) {
    std::string text = "\u2717 Nothing from Oskavel's Wi-Fi reaches this computer";
    if (f.seen) {
      text += " (last " + WifiTabTexts::ago(f.now - f.seen->second) + ")";
    }
    // Where the original asks for a privacy setting, Linux has its firewall.
    return shown(text + ". Check it's the same network, and that no firewall on this computer " +
                     "blocks UDP port " + std::to_string(f.port) + ".",
                 Tone::red);
  }
  return {};
}

Line resultLine(const WifiTabTexts::Facts& f, const Line& current) {
  using Kind = WifiSetupState::Kind;
  // A set-up's success says nothing more once the chair's Wi-Fi was turned off, even
  // while the chair has not been told yet.
  if (f.state.kind == Kind::done && !f.onWifi && !f.wifiOff) {
    return shown("\u2713 Wi-Fi is set up. Unplug the cable to use it.", Tone::green);
  }
  if (f.state.kind == Kind::failed) {
    return shown("Didn't work: " + f.state.message, Tone::red);
  }
  if (f.state.kind == Kind::off) {
    return shown("\u2713 Wi-Fi is off.", Tone::green);
  }
  if (current.visible && current.tone == Tone::red) {
    return current;  // a refused set-up stays until the state has a text of its own
  }
  Line hidden = current;
  hidden.visible = false;
  return hidden;
}

}  // namespace

WifiTabTexts::View WifiTabTexts::refresh(const Facts& f, const Line& shownResult) {
  View view;
  // A datagram stamped later than now has a negative age and counts as recent too.
  const bool seenRecent = f.seen && f.now - f.seen->second < recentSeconds;
  const bool busy = f.state.isBusy();

  std::tie(view.status, view.detail) = stateLines(f, seenRecent);
  view.chair = chairLine(f);
  view.reach = reachLine(f, seenRecent);

  view.sameNote = {"", Tone::orange, false};
  switch (f.mac.kind) {
    case MacNetwork::Link::Kind::wifi:
      if (f.mac.name) {
        view.mac =
            shown("This computer: " + quoted(*f.mac.name) + " \u00B7 " + f.mac.ip, Tone::label);
        // The names are compared exactly, so a difference in upper and lower case also brings up
        // the note; an empty field does not.
        if (!f.typedName.empty() && f.typedName != *f.mac.name) {
          view.sameNote = shown("This computer is on " + quoted(*f.mac.name) +
                                    ". Oskavel has to be on the same network.",
                                Tone::orange);
        }
      } else {
        view.mac = shown("This computer: Wi-Fi \u00B7 " + f.mac.ip, Tone::label);
        // Only where reading the name needs a permission that can be asked for.
        view.nameButtonVisible = f.canAskForName || f.nameDenied;
      }
      break;
    case MacNetwork::Link::Kind::wired:
      view.mac = shown("This computer: Ethernet \u00B7 " + f.mac.ip, Tone::label);
      break;
    case MacNetwork::Link::Kind::none:
      view.mac = shown("This computer isn't on a network", Tone::red);
      break;
  }
  view.nameButtonTitle = f.nameDenied ? "Show Name\u2026" : "Show Name";

  view.copyVisible = !f.transcriptEmpty && !busy;
  view.setUpEnabled = f.canSetUp;
  view.setUpTitle = f.host ? setUpAgainTitle : setUpTitle;
  view.checkEnabled = f.canSetUp;
  view.checkVisible = !f.onWifi && !f.wifiOff;
  view.offVisible = !f.wifiOff;
  view.offEnabled = !busy;
  // canSetUp is also false while a script runs, so without the busy test the note would ask for
  // the cable in the middle of a set-up.
  view.cableNoteVisible = !f.canSetUp && !busy;
  view.result = resultLine(f, shownResult);
  return view;
}

std::string WifiTabTexts::ago(double seconds) {
  const double whole = std::floor(seconds);
  if (!(whole >= 5)) {  // also negative, and not a number
    return "just now";
  }
  // The cap keeps the conversion defined for huge or infinite ages. Below it the divisions round
  // down: 125 gives "2 min ago" and 7199 gives "1 h ago".
  const auto s = static_cast<long long>(std::min(whole, 1e12));
  if (s < 60) {
    return std::to_string(s) + " s ago";
  }
  if (s < 3600) {
    return std::to_string(s / 60) + " min ago";
  }
  return std::to_string(s / 3600) + " h ago";
}

std::optional<std::pair<std::string, std::string>> WifiTabTexts::addressChanged(
    const std::optional<std::string>& host, const std::optional<std::string>& address) {
  if (!host || !address || *host == *address) {
    return std::nullopt;
  }
  return std::make_pair(*host, *address);
}

// A link of kind none has no address here, even if its ip field is filled.
std::optional<std::string> WifiTabTexts::address(const MacNetwork::Link& link) {
  if (link.kind == MacNetwork::Link::Kind::none || link.ip.empty()) {
    return std::nullopt;
  }
  return link.ip;
}

}  // namespace oskavel
