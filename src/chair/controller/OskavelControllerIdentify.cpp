// The identify dialogue driven from the reader loop, and the firmware versions
// remembered per chair.
#include "chair/controller/FirmwareVersions.h"
#include "chair/controller/OskavelController.h"

namespace oskavel {

std::optional<std::string> OskavelController::firmwareVersion() {
  std::lock_guard hold(lock_);
  return identify_.version();
}

void OskavelController::refreshFirmwareVersion() {
  std::lock_guard hold(lock_);
  identify_.refresh();
}

IdentifyFacts OskavelController::identifyFacts() const {
  IdentifyFacts facts;
  facts.k1 = parser_.k1();
  facts.k2 = parser_.k2();
  facts.serial = serial_;
  // A Wi-Fi script holds back only the start of the dialogue: it waits for an
  // unanswered dialogue to give up, so the time-out must still end it.
  facts.fresh = serial_.has_value() && framesFlowing() && !wifi_.isRunning();
  return facts;
}

void OskavelController::driveIdentify(ChairLink& link) {
  std::optional<std::pair<std::string, std::string>> version;
  std::optional<Bytes> command;
  {
    std::lock_guard hold(lock_);
    version = identify_.takeVersionToSave();
    // Commands over Wi-Fi go nowhere: the dialogue runs on USB links only.
    if (!link.isWireless()) {
      command = identify_.drive(identifyFacts(), now());
    }
  }
  // The preferences are written with no lock held.
  if (version) {
    FirmwareVersions::save(defaults_, version->second, version->first);
  }
  if (command) {
    link.write(*command);
  }
}

void OskavelController::identifyLine(const std::string& line, ChairLink& link, bool& changed) {
  IdentifyDialogue::Reply reply = identify_.reply(line, identifyFacts(), now());
  if (reply.versionChanged) {
    changed = true;
  }
  if (reply.write) {
    link.write(*reply.write);
  }
}

}  // namespace oskavel
