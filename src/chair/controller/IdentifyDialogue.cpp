/*
 * Runs the identify exchange as a state machine: drive sends the opening command and the exit
 * after a timeout, while reply advances on the chair's lines. Both only return bytes to write, and
 * the caller supplies the time. A version read with a known serial waits in toSave_ until the
 * caller takes it.
 */
#include "chair/controller/IdentifyDialogue.h"

#include "chair/protocol/ChairCommandLine.h"
#include "chair/protocol/OskavelParser.h"
#include "chair/protocol/TextCase.h"

namespace oskavel {

namespace {

constexpr std::string_view firmwareWord = "firmware";

std::string trimmedOf(const std::string& text, const char* characters) {
  auto begin = text.find_first_not_of(characters);
  if (begin == std::string::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(characters) - begin + 1);
}

}  // namespace

// Dereferences both keys unchecked, so callers must have passed canCommand first.
std::optional<Bytes> IdentifyDialogue::command(const char* text, const IdentifyFacts& facts) const {
  return OskavelParser::encodeCommand(text, *facts.k1, *facts.k2, *random_);
}

void IdentifyDialogue::linkUp() {
  phase_ = Phase::notStarted;
  version_.reset();
}

void IdentifyDialogue::known(std::string version) {
  phase_ = Phase::finished;
  version_ = std::move(version);
}

// Keeps the known version, so it stays available while the chair is asked again and versionChanged
// reports only a real difference.
void IdentifyDialogue::refresh() {
  phase_ = Phase::notStarted;
}

bool IdentifyDialogue::isWaiting() const {
  return phase_ == Phase::entering || phase_ == Phase::identifying;
}

std::optional<Bytes> IdentifyDialogue::drive(const IdentifyFacts& facts, double now) {
  if (isWaiting() && now > deadline_) {
    // Without keys no exit can be made, so the phase stays as it is and a later pass tries again.
    if (canCommand(facts)) {
      phase_ = Phase::gaveUp;
      return command(ChairCommandLine::exit, facts);
    }
  } else if (phase_ == Phase::notStarted && facts.fresh) {
    if (canCommand(facts)) {
      phase_ = Phase::entering;
      deadline_ = now + stepWait;
      return command(ChairCommandLine::enter, facts);
    }
  }
  return std::nullopt;
}

IdentifyDialogue::Reply IdentifyDialogue::reply(const std::string& line, const IdentifyFacts& facts,
                                                double now) {
  Reply reply;
  // The phase check keeps a stray command-mode line from starting an identify.
  if (phase_ == Phase::entering && line.find(ChairCommandLine::enteredReply) != std::string::npos) {
    if (canCommand(facts)) {
      reply.write = command(ChairCommandLine::identify, facts);
      phase_ = Phase::identifying;
      deadline_ = now + stepWait;
      return reply;
    }
  }
  // Also reached by a command-mode line when the keys are missing.
  auto version = parseFirmware(line);
  if (!version) {
    return reply;
  }
  // An unknown version differs from any read one, so the first firmware line after linkUp counts
  // as a change.
  reply.versionChanged = version_ != version;
  version_ = version;
  // A later line overwrites a pair not yet taken, so only the newest is saved.
  if (facts.serial) {
    toSave_ = std::make_pair(*facts.serial, *version);
  }
  // Only a dialogue that asked has to leave command mode; a line the chair printed by itself gets
  // no answer.
  if (phase_ == Phase::identifying && canCommand(facts)) {
    reply.write = command(ChairCommandLine::exit, facts);
    phase_ = Phase::finished;
  }
  return reply;
}

std::optional<std::pair<std::string, std::string>> IdentifyDialogue::takeVersionToSave() {
  // Empties the slot as it reads it, so each pair is handed out once.
  return std::exchange(toSave_, std::nullopt);
}

std::optional<std::string> IdentifyDialogue::parseFirmware(const std::string& line) {
  std::string lower = TextCase::lower(line);
  // Searched in lower case but cut from the original line, so the version keeps its letter case.
  auto at = lower.find(firmwareWord);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  std::string rest = trimmedOf(line.substr(at + firmwareWord.size()), " \t");
  std::string version = rest;
  // Takes the first run free of spaces and commas: "Firmware, 1.2.3, beta" gives "1.2.3".
  auto begin = rest.find_first_not_of(" ,");
  if (begin != std::string::npos) {
    version = rest.substr(begin, rest.find_first_of(" ,", begin) - begin);
  }
  version = trimmedOf(version, ",. \t\r\n");
  // Nothing but separators or dots after the word counts as no version.
  if (version.empty()) {
    return std::nullopt;
  }
  return version;
}

}  // namespace oskavel
