/*
 * Builds one flat list of pointers to the entries of the preferences table, whatever their kind,
 * for code that walks all of them.
 */
#include "settings/Preferences.h"

namespace oskavel {

std::vector<Preferences::Entry> Preferences::all() {
  // The pointers lead to static members, so they stay valid after the list is gone. Nothing
  // derives the list from the table: a new entry is walked only once it is added here, or to one
  // of the two arrays.
  std::vector<Entry> entries{&mode,        &speed,          &reverseScroll, &sideSki,
                             &skiReversed, &zoomWithScroll, &zoomDisabled};
  // Both arrays hold pointers to number entries, which convert to the variant one by one.
  entries.insert(entries.end(), edges.begin(), edges.end());
  entries.insert(entries.end(), stops.begin(), stops.end());
  const std::vector<Entry> rest{&oskavelPorts,
                                &firmwareBySerial,
                                &keyServerURL,
                                &keyServerInstallID,
                                &wifiHost,
                                &wifiSSID,
                                &wifiOff,
                                &wifiOffPending,
                                &strideLength,
                                &kneeTravelPerStep,
                                &simulatorEnabled,
                                &shareUsage,
                                &reminders,
                                &askedReminders,
                                &relaunchAfterUpdate,
                                &showInDock,
                                &welcomed,
                                &migratedLegacyPrefs,
                                &updateManifestURL,
                                &accountBaseURL};
  entries.insert(entries.end(), rest.begin(), rest.end());
  return entries;
}

}  // namespace oskavel
