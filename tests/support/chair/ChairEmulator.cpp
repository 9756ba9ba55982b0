/*
 * Turns the computer's bytes into recorded commands and queued answers, and the test's clock into
 * pose frames. receive() appends to incoming_, scanIncoming() cuts off one record at a time by its
 * first byte, and command records go through handleCommand(), which logs them, updates the mode
 * and Wi-Fi state and queues a reply. Answers and frames share output_, so they leave in the order
 * they were queued. Command mode pauses the frames; a silent chair withholds answers but keeps
 * streaming.
 */
#include "support/chair/ChairEmulator.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/Hex.h"
#include "chair/protocol/AES128.h"
#include "support/chair/ChairRecords.h"

namespace oskavel {

namespace {

constexpr size_t idRequestLength = 18;
constexpr size_t longestLine = 256;
// 38 bytes surround the ciphertext: marker 2, length 2, IV 16, MAC 16 and trailer 2.
constexpr size_t longestCommandFrame = 38 + 4096;

}  // namespace

ChairEmulator::ChairEmulator(Config config) : config_(std::move(config)) {}

void ChairEmulator::receive(std::span<const uint8_t> bytes) {
  incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
  // A write may hold several records or part of one; an incomplete tail stays in incoming_ for the
  // next call.
  while (scanIncoming()) {
  }
}

// Consumes one record (or one stray byte) from the front of the incoming bytes;
// false when what is there is incomplete.
bool ChairEmulator::scanIncoming() {
  if (incoming_.empty()) {
    return false;
  }
  auto consume = [this](size_t count) {
    incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
  };
  const size_t size = incoming_.size();
  switch (incoming_[0]) {
    case '!': {
      if (size < 2) {
        return false;
      }
      if (incoming_[1] != '\n') {
        return consume(1);
      }
      if (size < idRequestLength) {
        return false;
      }
      Bytes nonce(incoming_.begin() + 2, incoming_.begin() + idRequestLength);
      idRequests_.push_back(nonce);
      if (!silent_) {
        send(ChairRecords::identityBlock(config_.serial, nonce, config_.key2,
                                         config_.idAnswerPrefixed ? "CMD:" : ""));
      }
      return consume(idRequestLength);
    }
    case '$': {
      if (size < 2) {
        return false;
      }
      if (incoming_[1] != '*') {
        return consume(1);
      }
      if (size < 4) {
        return false;
      }
      const size_t n = static_cast<size_t>(incoming_[2]) << 8 | incoming_[3];
      // n is the text length before padding, rounded up to whole 16-byte blocks with at least one:
      // 0 and 16 give 16, 17 gives 32.
      const size_t padded = n == 0 ? 16 : ((n - 1) / 16) * 16 + 16;
      const size_t total = padded + 38;
      // Without this bound a stray marker followed by a large length would hold up the scan until
      // that many bytes had come.
      if (total > longestCommandFrame) {
        return consume(1);
      }
      if (size < total) {
        return false;
      }
      const std::span<const uint8_t> frame(incoming_.data(), total);
      const auto iv = frame.subspan(4, 16);
      const auto cipher = frame.subspan(20, padded);
      // The MAC is the last block of the ciphertext encrypted again in CBC mode under key2 with
      // the same IV, so it is checked before anything is decrypted.
      const Bytes chained = AES128::cbcEncrypt(config_.key2, iv, cipher);
      const bool trailerOK = frame[total - 2] == 0xB3 && frame[total - 1] == 0xB6;
      const bool macOK = chained.size() == padded &&
                         std::equal(chained.end() - 16, chained.end(), frame.begin() + 20 + padded);
      if (!trailerOK || !macOK) {
        ++rejectedFrames_;
        return consume(total);
      }
      const Bytes plain = AES128::cbcDecrypt(config_.key1, iv, cipher);
      std::string text(plain.begin(),
                       plain.begin() + static_cast<std::ptrdiff_t>(std::min(n, padded)));
      // Erasing invalidates the views in frame, iv and cipher, so it waits until the text is
      // copied out.
      consume(total);
      handleCommand(text, true);
      return true;
    }
    case '>': {
      // A command line is text up to LF; a control byte on the way means this ">"
      // was noise (such as the repeated tail of a longer write), not a command.
      auto end = std::find_if(incoming_.begin(), incoming_.end(),
                              [](uint8_t byte) { return byte < 0x20 && byte != '\r'; });
      if (end == incoming_.end()) {
        // With no line end yet, fewer than 256 buffered bytes wait for more; from 256 on, the ">"
        // is dropped.
        return size < longestLine ? false : consume(1);
      }
      if (*end != '\n') {
        return consume(1);
      }
      const auto newline = end;
      std::string text(incoming_.begin(), newline);
      std::erase(text, '\r');
      consume(static_cast<size_t>(newline - incoming_.begin()) + 1);
      handleCommand(text, false);
      return true;
    }
    case '#':
      // A lone "#" wakes a chair that stopped streaming.
      commands_.push_back({"#", false});
      if (!silent_) {
        streaming_ = true;
      }
      return consume(1);
    default:
      return consume(1);
  }
}

void ChairEmulator::handleCommand(const std::string& text, bool encrypted) {
  // Logged before the checks below, so tests also see commands that a silent chair or one outside
  // command mode ignores.
  commands_.push_back({text, encrypted});
  if (silent_) {
    return;
  }
  if (text == ">") {
    commandMode_ = true;
  } else if (text == ">exit") {
    commandMode_ = false;
    streaming_ = true;
  } else if (!commandMode_) {
    return;  // other commands count only in command mode
  }
  // The state changes before the reply is chosen, so an override from setReply() does not stop it.
  noteWifi(text);
  if (auto reply = replyTo(text)) {
    sendReply(*reply);
  }
}

void ChairEmulator::noteWifi(const std::string& command) {
  const std::string setClient = ">wifi-setClient=";
  if (command.rfind(setClient, 0) == 0) {
    std::vector<std::string> fields;
    std::string rest = command.substr(setClient.size());
    // Splits at commas and leaves the last field in rest: "net,pw,host,9000" gives four fields and
    // port 9000. Any other number of fields leaves wifiClient_ as it was.
    for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
      fields.push_back(rest.substr(0, comma));
    }
    fields.push_back(rest);
    if (fields.size() == 4) {
      char* end = nullptr;
      const unsigned long port = std::strtoul(fields[3].c_str(), &end, 10);
      // Rejects an empty port, trailing characters as in "90x", and numbers that do not fit
      // uint16_t.
      if (end != fields[3].c_str() && *end == '\0' && port <= 65535) {
        wifiClient_ = WifiClient{fields[0], fields[1], fields[2], static_cast<uint16_t>(port)};
      }
    }
  } else if (command == ">wifi-onOff=1" || command == ">wifi-onOff=0") {
    wifiOn_ = command.back() == '1';
  }
}

std::optional<std::string> ChairEmulator::replyTo(const std::string& command) const {
  const auto equals = command.find('=');
  const std::string name = command.substr(0, equals);
  // The full command is looked up before its name, so an override for ">wifi-onOff=1" wins over
  // one for ">wifi-onOff". A stored nullopt is returned here too and means no answer.
  for (const auto& key : {command, name}) {
    if (auto it = replies_.find(key); it != replies_.end()) {
      return it->second;
    }
  }
  if (command == ">") {
    return "EnterCommandMode";
  }
  if (command == ">exit") {
    return "exit";
  }
  if (command == ">identify") {
    return "Firmware " + config_.firmware;
  }
  if (command == ">wifi-getIp") {
    return "wifi-getIp=" + config_.wifiIP;
  }
  if (command == ">wifi-getRssi") {
    return "wifi-getRssi= " + std::to_string(config_.rssi);
  }
  // Other commands are acknowledged by name; values (a password among them) are
  // never echoed.
  return name.substr(1) + "=OK";
}

OskavelKeys ChairEmulator::keys() const {
  return {Hex::string(config_.key1), Hex::string(config_.key2)};
}

void ChairEmulator::setReply(const std::string& command, std::optional<std::string> reply) {
  replies_[command] = std::move(reply);
}

void ChairEmulator::advanceTo(double now) {
  if (now < now_ || config_.frameRate <= 0) {
    now_ = std::max(now_, now);
    return;
  }
  // Frame k is due at k / frameRate; counting frames, not adding periods, keeps the
  // schedule exact however the test steps the clock.
  constexpr double slack = 1e-9;
  // At 100 frames a second, a first advanceTo(0.02) covers frames 0, 1 and 2; the slack keeps
  // rounding from delaying a frame due exactly now.
  while (static_cast<double>(nextFrame_) / config_.frameRate <= now + slack) {
    if (streaming_ && !commandMode_) {
      send(poseFrame());
    }
    // Counted even when not sent, so frames missed during a pause do not arrive in a burst
    // afterwards.
    ++nextFrame_;
  }
  now_ = now;
}

Bytes ChairEmulator::takeOutput() {
  Bytes stream;
  for (const auto& record : output_) {
    stream.insert(stream.end(), record.begin(), record.end());
  }
  output_.clear();
  return stream;
}

std::vector<Bytes> ChairEmulator::takeRecords() {
  return std::exchange(output_, {});
}

void ChairEmulator::send(Bytes record) {
  output_.push_back(std::move(record));
}

void ChairEmulator::sendBanner() {
  send(ChairRecords::line("Varnel Controller " + config_.firmware));
}

void ChairEmulator::sendFirmwareLine() {
  send(ChairRecords::line("Firmware " + config_.firmware));
}

void ChairEmulator::sendReply(const std::string& reply) {
  const std::string text = "CMD:" + reply;
  if (config_.encryptReplies && config_.format == "strong") {
    send(ChairRecords::strongText(text, config_.key1, config_.key2, nextIV()));
  } else {
    send(ChairRecords::line(text));
  }
}

Bytes ChairEmulator::poseFrame() {
  const auto values = ChairRecords::rawFromDegrees(pose_);
  if (config_.format == "plain") {
    return ChairRecords::plainFrame(values);
  }
  if (config_.format == "ecb") {
    return ChairRecords::ecbFrame(values, config_.ecbKey);
  }
  return ChairRecords::strongPose(values, config_.key1, config_.key2, nextIV());
}

// Deterministic IVs keep runs reproducible; the computer's side never relies on them.
Bytes ChairEmulator::nextIV() {
  Bytes iv(16, 0x5A);
  uint64_t counter = ++ivCounter_;
  // The counter fills bytes 0 to 7, lowest first, and the rest stay 0x5A: the first IV starts 01
  // 00, the 258th 02 01.
  for (size_t k = 0; k < 8; ++k) {
    iv[k] = static_cast<uint8_t>(counter >> (8 * k));
  }
  return iv;
}

}  // namespace oskavel
