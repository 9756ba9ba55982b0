#pragma once

#include <array>
#include <variant>
#include <vector>

#include "chair/protocol/StepEstimator.h"
#include "settings/Preference.h"

namespace oskavel {

// Every preference of the application, one entry each: its key, kind, absent value,
// how a stored value it cannot use reads and, for numbers the user sets, the range
// that may be set. Nothing reads or writes a preference but through its entry here.
// The stored forms never change: the same keys, the same kinds of value.
struct Preferences {
  // The engine's choices. The status menu writes "mode", the Settings window the rest.
  static constexpr ModePreference mode{"mode", Mode::scroll};
  // The Scroll tab's four speeds.
  static constexpr NumberPreference speed{"speed", 1.0, true, {0.5, 2.0}};
  static constexpr BoolPreference reverseScroll{"reverseScroll", true};
  static constexpr BoolPreference sideSki{"sideSki"};
  static constexpr BoolPreference skiReversed{"skiReversed"};
  static constexpr BoolPreference zoomWithScroll{"zoomWithScroll"};
  // Zoom is off until the key is stored as false.
  static constexpr BoolPreference zoomDisabled{"zoomDisabled", true};

  // The scroll and rotate edges and ramps in degrees, by the factory Settings. The
  // pad keeps lean edges (forward, back) and seat-turn edges within 1 ... 90 and
  // its ramps within 1 ... 90: past an edge of 90 a ramp of 90 reaches full speed
  // only at 180, more than any chair leans or turns. The rotate meter keeps its
  // edges within 0 ... 90. The window never changes the rotate ramp; it is held to
  // the ramps' range too.
  static constexpr PrefRange padEdgeRange{1, 90};
  static constexpr PrefRange rampRange{1, 90};
  static constexpr PrefRange meterEdgeRange{0, 90};
  static constexpr NumberPreference edgeForward{"edgeForward", 30, false, padEdgeRange};
  static constexpr NumberPreference edgeBack{"edgeBack", 22, false, padEdgeRange};
  static constexpr NumberPreference edgeRight{"edgeRight", 35, false, meterEdgeRange};
  static constexpr NumberPreference edgeLeft{"edgeLeft", 35, false, meterEdgeRange};
  static constexpr NumberPreference edgeRamp{"edgeRamp", 15, false, rampRange};
  // Both fall back to "edgeRamp" while absent.
  static constexpr NumberPreference edgeRampBack{"edgeRampBack", 15, false, rampRange, &edgeRamp};
  static constexpr NumberPreference edgeRampSide{"edgeRampSide", 15, false, rampRange, &edgeRamp};
  static constexpr NumberPreference edgeTurnRight{"edgeTurnRight", 10, false, padEdgeRange};
  static constexpr NumberPreference edgeTurnLeft{"edgeTurnLeft", 10, false, padEdgeRange};
  static constexpr NumberPreference edgeRampTurn{"edgeRampTurn", 10, false, rampRange};
  // In EdgeValues index order.
  static constexpr std::array<const NumberPreference*, 10> edges{
      &edgeForward,  &edgeBack,     &edgeRight,     &edgeLeft,     &edgeRamp,
      &edgeRampBack, &edgeRampSide, &edgeTurnRight, &edgeTurnLeft, &edgeRampTurn};

  // The WASD stop gaps in degrees, by the factory Settings; the pad's stop handles
  // keep them within 0 ... 60 (forward, back) and 1 ... 60 (right, left).
  static constexpr NumberPreference stopForward{"stopForward", 6, false, {0, 60}};
  static constexpr NumberPreference stopBack{"stopBack", 6, false, {0, 60}};
  static constexpr NumberPreference stopRight{"stopRight", 3, false, {1, 60}};
  static constexpr NumberPreference stopLeft{"stopLeft", 3, false, {1, 60}};
  // Forward, back, right, left.
  static constexpr std::array<const NumberPreference*, 4> stops{&stopForward, &stopBack, &stopRight,
                                                                &stopLeft};

  // The chair: serial ports a chair streamed on (oldest first), firmware versions by
  // upper-case serial, the key server's base (one that is no usable URL reads as the
  // build's, KeyServer decides) and this installation's identifier.
  static constexpr TextListPreference oskavelPorts{"oskavelPorts"};
  static constexpr TextMapPreference firmwareBySerial{"firmwareBySerial"};
  static constexpr TextPreference keyServerURL{"keyServerURL"};
  static constexpr TextPreference keyServerInstallID{"keyServerInstallID", true};
  // Its Wi-Fi: the address it joined with, the network's name, and the switch that
  // keeps it off (with a turn-off still to send once the cable is back).
  static constexpr TextPreference wifiHost{"wifiHost", true};
  static constexpr TextPreference wifiSSID{"wifiSSID", true};
  static constexpr BoolPreference wifiOff{"wifiOff"};
  static constexpr BoolPreference wifiOffPending{"wifiOffPending"};

  // Activity: the stride and the calibrated knee travel per step in metres (the
  // estimator's own while absent or 0 or less), within what the hub accepts.
  static constexpr NumberPreference strideLength{
      "strideLength", StepEstimators::defaultStride, true, {0.2, 2}};
  static constexpr NumberPreference kneeTravelPerStep{
      "kneeTravelPerStep",
      StepEstimators::defaultStride / StepEstimators::defaultScale,
      true,
      {0.002, 1}};
  // Never written by the application.
  static constexpr BoolPreference simulatorEnabled{"SimulatorEnabled"};

  // Usage: the two switches are on unless stored as false.
  static constexpr BoolPreference shareUsage{"shareUsage", true, BoolPreference::OtherKind::on};
  static constexpr BoolPreference reminders{"reminders", true, BoolPreference::OtherKind::on};
  static constexpr BoolPreference askedReminders{"askedReminders"};
  // Set by the updater before its relaunch, read and removed at the next start.
  static constexpr BoolPreference relaunchAfterUpdate{"relaunchAfterUpdate"};

  // The application: the taskbar window, the welcome shown once, the legacy copy done
  // once, and the servers a build may be pointed at instead of its own (an unusable
  // URL reads as the build's: UpdateConfig and AccountConfig decide).
  static constexpr BoolPreference showInDock{"showInDock"};
  static constexpr BoolPreference welcomed{"welcomed"};
  static constexpr BoolPreference migratedLegacyPrefs{"migratedLegacyPrefs"};
  static constexpr TextPreference updateManifestURL{"updateManifestURL"};
  static constexpr TextPreference accountBaseURL{"accountBaseURL"};

  // Any entry, for code that walks the whole table.
  using Entry =
      std::variant<const BoolPreference*, const NumberPreference*, const TextPreference*,
                   const TextListPreference*, const TextMapPreference*, const ModePreference*>;
  static std::vector<Entry> all();
};

}  // namespace oskavel
