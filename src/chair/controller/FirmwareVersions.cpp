/*
 * Answers lookups from a map copied out of the preferences at construction, while a save works on
 * a fresh copy, so an existing instance doesn't see later saves.
 */
#include "chair/controller/FirmwareVersions.h"

#include "chair/protocol/TextCase.h"
#include "platform/Defaults.h"
#include "settings/Preferences.h"

namespace oskavel {

FirmwareVersions::FirmwareVersions(const Defaults& defaults)
    : bySerial_(Preferences::firmwareBySerial.read(defaults)) {}

std::optional<std::string> FirmwareVersions::of(const std::string& serial) const {
  auto it = bySerial_.find(TextCase::upper(serial));
  if (it == bySerial_.end()) {
    return std::nullopt;
  }
  return it->second;
}

void FirmwareVersions::save(Defaults& defaults, const std::string& version,
                            const std::string& serial) {
  // Starts from the whole stored map, because the write below hands over the full map, other
  // chairs' entries included.
  auto all = FirmwareVersions(defaults).bySerial_;
  std::string key = TextCase::upper(serial);
  auto it = all.find(key);
  if (it != all.end() && it->second == version) {
    return;
  }
  all[key] = version;
  Preferences::firmwareBySerial.write(defaults, all);
}

}  // namespace oskavel
