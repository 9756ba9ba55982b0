// The saved chairs: every chair the key store knows, with its name, label, whether it
// is connected and its last known firmware; rename and forget.
#include "chair/controller/FirmwareVersions.h"
#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/protocol/TextCase.h"
#include "platform/Defaults.h"

namespace oskavel {

std::vector<OskavelController::SavedChair> OskavelController::savedChairs() {
  // Read before the lock is taken: the preferences have a lock of their own.
  FirmwareVersions firmware(defaults_);
  std::lock_guard hold(lock_);
  std::optional<std::string> connected;
  if (chairLinked() && serial_) {
    connected = TextCase::upper(*serial_);
  }
  std::vector<SavedChair> chairs;
  for (const std::string& serial : keyStore_.serials()) {
    SavedChair chair;
    chair.serial = serial;
    chair.name = keyStore_.name(serial);
    chair.label = keyStore_.label(serial);
    chair.connected = connected == TextCase::upper(serial);
    chair.firmware = firmware.of(serial);
    chairs.push_back(std::move(chair));
  }
  return chairs;
}

std::string OskavelController::label(const std::optional<std::string>& serial) {
  if (!serial) {
    return "Oskavel";
  }
  std::lock_guard hold(lock_);
  return keyStore_.label(*serial);
}

void OskavelController::renameChair(const std::string& serial,
                                    const std::optional<std::string>& name) {
  KeyStoreWrites writes;
  {
    std::lock_guard hold(lock_);
    keyStore_.setName(name, serial);
    writes = keyStore_.takeWrites();
  }
  writes.run();
}

void OskavelController::forgetChair(const std::string& serial) {
  KeyStoreWrites writes;
  {
    std::lock_guard hold(lock_);
    auto stored = keyStore_.keys(serial);
    keyStore_.remove(serial);
    if (stored && parser_.keys() && KeyStore::same(*stored, *parser_.keys())) {
      parser_.setKeys(std::nullopt);
      keyTrouble_.clear();
      keyFetch_.forgotten();
    }
    writes = keyStore_.takeWrites();
  }
  writes.run();
}

}  // namespace oskavel
