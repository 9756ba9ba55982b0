/*
 * Plays a key server in two steps: v1/challenge issues a nonce and a token for a registered chair,
 * and v1/keys returns the chair's two keys when the nonce comes back encrypted with key2. Each
 * challenge is kept under its token until it has been used with success. The chairs, challenges,
 * counters and test settings share one mutex, so a test can change or read them while requests are
 * handled.
 */
#include "support/keyserver/KeyServerModel.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>

#include "base/Hex.h"
#include "chair/protocol/AES128.h"
#include "chair/protocol/OskavelParser.h"
#include "chair/protocol/TextCase.h"

namespace oskavel {

namespace {

// Draws until `count` bytes are accepted; a command byte that must be avoided is thrown away and
// drawn again, so the result still has its full length. All callers share one device, hence the
// lock.
Bytes randomBytes(std::size_t count, bool avoidCommandBytes) {
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard lock(mutex);
  Bytes bytes;
  while (bytes.size() < count) {
    auto byte = static_cast<uint8_t>(device() & 0xff);
    if (!avoidCommandBytes || !OskavelParser::isCommandByte(byte)) {
      bytes.push_back(byte);
    }
  }
  return bytes;
}

std::optional<nlohmann::json> bodyOf(const HttpRequest& request) {
  // With exceptions turned off, broken JSON gives a discarded value, which is no object; so it
  // ends as nullopt, just like valid JSON such as [1].
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) {
    return std::nullopt;
  }
  return body;
}

std::string textField(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  // The type is tested first because get() throws when the field holds something other than a
  // string.
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

KeyServerModel::KeyServerModel(LocalKeyServer& server) {
  // Its argument is evaluated first, so challenge() or keys() has released the mutex before it is
  // taken here. The delay is read for each reply, so a new one applies without registering the
  // routes again.
  auto delayed = [this](HttpReply reply) {
    std::lock_guard lock(mutex_);
    return reply.after(delay_);
  };
  server.on("v1/challenge",
            [this, delayed](const HttpRequest& request) { return delayed(challenge(request)); });
  server.on("v1/keys",
            [this, delayed](const HttpRequest& request) { return delayed(keys(request)); });
}

void KeyServerModel::add(const Chair& chair) {
  std::lock_guard lock(mutex_);
  // The key is in upper case while the chair keeps its own spelling; adding the same serial in
  // another case replaces the earlier chair.
  chairs_[TextCase::upper(chair.serial)] = chair;
}

void KeyServerModel::answerKeysAs(std::optional<std::string> serial) {
  std::lock_guard lock(mutex_);
  answerAs_ = std::move(serial);
}

void KeyServerModel::delayReplies(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

std::string KeyServerModel::lastNonce() const {
  std::lock_guard lock(mutex_);
  return lastNonce_;
}

int KeyServerModel::challengesIssued() const {
  std::lock_guard lock(mutex_);
  return challenges_;
}

int KeyServerModel::pairsHandedOut() const {
  std::lock_guard lock(mutex_);
  return pairs_;
}

HttpReply KeyServerModel::challenge(const HttpRequest& request) {
  auto body = bodyOf(request);
  if (!body) {
    return HttpReply::error(400, "bad_request", "The body is not JSON.");
  }
  std::string serial = TextCase::upper(textField(*body, "serial"));
  std::lock_guard lock(mutex_);
  auto chair = chairs_.find(serial);
  if (chair == chairs_.end()) {
    return HttpReply::error(404, "unknown_chair", "No Oskavel with this serial is registered.");
  }
  // Sixteen bytes are exactly one AES block, which keys() encrypts to check the answer. Only the
  // nonce avoids command bytes; the token may hold any.
  std::string nonce = Hex::string(randomBytes(16, true));
  std::string token = Hex::string(randomBytes(16, false));
  outstanding_[token] = {chair->second.serial, nonce};
  lastNonce_ = nonce;
  ++challenges_;
  // Unix time in seconds, two minutes ahead: a challenge issued at 1000 says 1120.
  auto expires = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch() + std::chrono::minutes(2))
                     .count();
  return HttpReply::json(200, nlohmann::json{{"serial", chair->second.serial},
                                             {"nonce", nonce},
                                             {"expires", expires},
                                             {"token", token}}
                                  .dump());
}

HttpReply KeyServerModel::keys(const HttpRequest& request) {
  auto body = bodyOf(request);
  if (!body) {
    return HttpReply::error(400, "bad_request", "The body is not JSON.");
  }
  std::lock_guard lock(mutex_);
  auto pending = outstanding_.find(textField(*body, "token"));
  // Token, serial and nonce must all belong to the same challenge; the serial may differ in case,
  // the nonce may not.
  if (pending == outstanding_.end() ||
      TextCase::upper(pending->second.serial) != TextCase::upper(textField(*body, "serial")) ||
      pending->second.nonce != textField(*body, "nonce")) {
    return HttpReply::error(400, "bad_challenge", "This challenge was not issued.");
  }
  // at() finds the chair because challenge() stores only serials taken from chairs_, and no method
  // here removes one.
  const Chair& chair = chairs_.at(TextCase::upper(pending->second.serial));
  Bytes nonce = *Hex::bytes(pending->second.nonce);
  if (Hex::string(AES128::ecbEncrypt(chair.key2, nonce)) != textField(*body, "signed")) {
    return HttpReply::error(403, "bad_signature", "The signature does not match.");
  }
  // Erased only once the signature matches: a token gives keys once, while a wrong signature
  // leaves the challenge open for another try.
  outstanding_.erase(pending);
  ++pairs_;
  // answerKeysAs() changes only the serial named in the reply; the keys are still those of the
  // chair that was challenged.
  return HttpReply::json(200, nlohmann::json{{"serial", answerAs_.value_or(chair.serial)},
                                             {"key1", Hex::string(chair.key1)},
                                             {"key2", Hex::string(chair.key2)}}
                                  .dump());
}

}  // namespace oskavel
