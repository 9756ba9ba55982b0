// The identify dialogue (the chair's firmware version over its USB link) and the
// firmware versions remembered per chair.
#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/protocol/TextCase.h"
#include "platform/Defaults.h"

namespace oskavel {

namespace {

constexpr double stepWait = 3.0;  // seconds for each answer of the dialogue
constexpr const char* firmwareKey = "firmwareBySerial";

std::string trimmedOf(const std::string& text, const char* characters) {
  auto begin = text.find_first_not_of(characters);
  if (begin == std::string::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(characters) - begin + 1);
}

}  // namespace

std::optional<std::string> OskavelController::parseFirmware(const std::string& line) {
  std::string lower = TextCase::lower(line);
  auto at = lower.find("firmware");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  std::string rest = trimmedOf(line.substr(at + 8), " \t");
  std::string version = rest;
  auto begin = rest.find_first_not_of(" ,");
  if (begin != std::string::npos) {
    version = rest.substr(begin, rest.find_first_of(" ,", begin) - begin);
  }
  version = trimmedOf(version, ",. \t\r\n");
  if (version.empty()) {
    return std::nullopt;
  }
  return version;
}

void OskavelController::saveFirmware(Defaults& defaults, const std::string& version,
                                     const std::string& serial) {
  auto all = defaults.stringMap(firmwareKey).value_or(std::map<std::string, std::string>{});
  std::string key = TextCase::upper(serial);
  auto it = all.find(key);
  if (it != all.end() && it->second == version) {
    return;
  }
  all[key] = version;
  defaults.set(firmwareKey, all);
}

std::optional<std::string> OskavelController::savedFirmware(const Defaults& defaults,
                                                            const std::string& serial) {
  auto all = defaults.stringMap(firmwareKey);
  if (!all) {
    return std::nullopt;
  }
  auto it = all->find(TextCase::upper(serial));
  if (it == all->end()) {
    return std::nullopt;
  }
  return it->second;
}

std::optional<std::string> OskavelController::firmwareVersion() {
  std::lock_guard hold(lock_);
  return fwVersion_;
}

void OskavelController::refreshFirmwareVersion() {
  std::lock_guard hold(lock_);
  identifyPhase_ = 0;
}

void OskavelController::driveIdentify(ChairLink& link) {
  std::optional<std::pair<std::string, std::string>> firmware;
  std::optional<Bytes> k1, k2;
  int phase = 0;
  bool fresh = false, expired = false;
  {
    std::lock_guard hold(lock_);
    firmware = std::exchange(pendingFirmware_, std::nullopt);
    // A Wi-Fi script holds back only the start of the dialogue: it waits for an
    // unanswered dialogue to give up, so the time-out must still end it.
    if (!link.isWireless() && parser_.keys()) {
      double time = now();
      fresh = serial_.has_value() && time - lastFrame_ < 1.0 && !wifiScriptQueued();
      expired = time > identifyDeadline_;
      k1 = parser_.keys()->k1();
      k2 = parser_.keys()->k2();
      phase = identifyPhase_;
    }
  }
  // The preferences are written with no lock held.
  if (firmware) {
    saveFirmware(defaults_, firmware->second, firmware->first);
  }
  if (!k1 || !k2) {
    return;
  }
  if ((phase == 1 || phase == 2) && expired) {
    link.write(OskavelParser::encodeCommand(">exit", *k1, *k2));
    std::lock_guard hold(lock_);
    identifyPhase_ = 4;
  } else if (phase == 0 && fresh) {
    link.write(OskavelParser::encodeCommand(">", *k1, *k2));
    std::lock_guard hold(lock_);
    identifyPhase_ = 1;
    identifyDeadline_ = now() + stepWait;
  }
}

void OskavelController::identifyLine(const std::string& line, ChairLink& link, bool& changed) {
  std::optional<Bytes> k1, k2;
  if (parser_.keys()) {
    k1 = parser_.keys()->k1();
    k2 = parser_.keys()->k2();
  }
  if (identifyPhase_ == 1 && line.find("EnterCommandMode") != std::string::npos && k1 && k2) {
    link.write(OskavelParser::encodeCommand(">identify", *k1, *k2));
    identifyPhase_ = 2;
    identifyDeadline_ = now() + stepWait;
    return;
  }
  auto version = parseFirmware(line);
  if (!version) {
    return;
  }
  if (fwVersion_ != version) {
    changed = true;
  }
  fwVersion_ = version;
  if (serial_) {
    // Stored by the reader's next pass, outside the lock.
    pendingFirmware_ = std::make_pair(*serial_, *version);
  }
  if (identifyPhase_ == 2 && k1 && k2) {
    link.write(OskavelParser::encodeCommand(">exit", *k1, *k2));
    identifyPhase_ = 3;
  }
}

}  // namespace oskavel
