#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "chair/wifi/MacNetwork.h"
#include "chair/wifi/WifiChairStatus.h"
#include "chair/wifi/WifiSetupState.h"

namespace oskavel {

// What the "Wi-Fi" tab shows: the chair's Wi-Fi state, this computer's network and
// what the user should do next, worked out from the controller's state, the stored
// preferences and this computer's network. Pure; the tab only shows the result.
struct WifiTabTexts {
  enum class Tone { label, secondary, green, orange, red };

  struct Line {
    std::string text;
    Tone tone = Tone::label;
    bool visible = false;
    bool operator==(const Line&) const = default;
  };

  // Everything one refresh reads, once, at its start.
  struct Facts {
    WifiSetupState state;
    bool running = false;                                // the chair's status is `running`
    std::optional<std::string> host;                     // "wifiHost"
    std::optional<std::string> ssid;                     // "wifiSSID"
    bool wifiOff = false;                                // "wifiOff"
    bool wifiOffPending = false;                         // "wifiOffPending"
    std::optional<WifiChairStatus> chair;                // the chair's last report
    std::optional<std::pair<std::string, double>> seen;  // the last datagram: sender, when
    bool onWifi = false;                                 // the link is the Wi-Fi one
    std::optional<std::string> senderAddress;
    double now = 0;  // the controller's clock, which `chair.at` and `seen` use
    MacNetwork::Link mac;
    bool canAskForName = false;
    bool nameDenied = false;
    std::string typedName;  // the name field, trimmed
    bool canSetUp = false;  // a chair on the cable, streaming, no script running
    bool transcriptEmpty = true;
    uint16_t port = 3000;  // where the chair sends
  };

  struct View {
    Line mac;
    bool nameButtonVisible = false;
    std::string nameButtonTitle;
    Line status;
    Line detail;
    Line chair;
    Line reach;
    Line sameNote;
    Line result;
    bool copyVisible = false;
    bool setUpEnabled = false;
    std::string setUpTitle;
    bool checkEnabled = false;
    bool checkVisible = false;
    bool offEnabled = false;
    bool offVisible = false;
    bool cableNoteVisible = false;
    bool operator==(const View&) const = default;
  };

  // The tab for these facts; `shownResult` is the result line as it stands (a
  // refused set-up's red text stays until the state has a text of its own).
  static View refresh(const Facts& facts, const Line& shownResult);

  // The age of something `seconds` ago: "just now", "12 s ago", "3 min ago", "2 h ago".
  static std::string ago(double seconds);
  // (was, now) when a host is stored, this computer has an address and they differ.
  static std::optional<std::pair<std::string, std::string>> addressChanged(
      const std::optional<std::string>& host, const std::optional<std::string>& address);
  // This computer's address, as the chair is told to send to it.
  static std::optional<std::string> address(const MacNetwork::Link& link);

  static const char* const title;  // "Wi-Fi"
  static const char* const bandWarning;
  static const char* const namePlaceholder;
  static const char* const cableNote;
  static const char* const noNetwork;  // a set-up refused without an address
  static const char* const setUpTitle;
  static const char* const setUpAgainTitle;
};

}  // namespace oskavel
