/*
 * Carries a key server's challenge to the chair and the chair's answer back, doing no I/O itself.
 * The identity request and the keys request both start from nonceBytes, so a nonce refused for one
 * is refused for the other. The remaining two functions turn a failure into a waiting time and a
 * text for the user.
 */
#include "chair/keyserver/KeyFetch.h"

#include "base/Hex.h"
#include "chair/protocol/OskavelParser.h"
#include "chair/protocol/TextCase.h"

namespace oskavel {

std::optional<Bytes> KeyFetch::nonceBytes(const KeyChallenge& challenge) {
  std::string nonce = TextCase::lower(challenge.nonce);
  if (nonce.size() != 32 || nonce.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  auto bytes = Hex::bytes(nonce);
  if (!bytes || bytes->size() != 16) {
    return std::nullopt;
  }
  // The server is expected to pick nonces the chair's command channel can carry;
  // others are refused rather than altered.
  for (uint8_t byte : *bytes) {
    if (OskavelParser::isCommandByte(byte)) {
      return std::nullopt;
    }
  }
  return bytes;
}

std::optional<Bytes> KeyFetch::idRequest(const KeyChallenge& challenge) {
  auto nonce = nonceBytes(challenge);
  if (!nonce) {
    return std::nullopt;
  }
  return OskavelParser::idRequest(*nonce);
}

std::optional<KeyFetchRequest> KeyFetch::request(const KeyChallenge& challenge,
                                                 const OskavelID& id) {
  auto nonce = nonceBytes(challenge);
  // An answer to an earlier challenge carries other raw bytes and is dropped here, so a signature
  // is sent only with the nonce it came with.
  if (!nonce || id.raw != *nonce || id.signedBytes.size() != 16 ||
      TextCase::upper(id.serial) != TextCase::upper(challenge.serial)) {
    return std::nullopt;
  }
  // The nonce is written anew from its bytes, so its letter case may differ from the server's;
  // serial, expiry and token go back unchanged.
  return KeyFetchRequest{challenge.serial, Hex::string(*nonce), challenge.expires, challenge.token,
                         Hex::string(id.signedBytes)};
}

double KeyFetch::backoff(int failures, const std::optional<std::string>& error) {
  if (error == "unknown_chair") {
    return 3600;
  }
  // Counts below one are treated as a first failure. The waits run 15, 60 and 300 seconds, then
  // stay at 900 from the fourth failure on.
  if (failures <= 1) {
    return 15;
  }
  if (failures == 2) {
    return 60;
  }
  if (failures == 3) {
    return 300;
  }
  return 900;
}

std::string KeyFetch::describe(const std::optional<std::string>& code,
                               const std::optional<std::string>& message) {
  if (code == "unknown_chair") {
    return "The key server doesn't know this Oskavel yet.";
  }
  if (code == "bad_signature") {
    return "The key server's keys don't match this Oskavel.";
  }
  if (code == "challenge_expired" || code == "bad_challenge") {
    return "The request timed out. Try again.";
  }
  if (code == "rate_limited") {
    return "Too many tries. Wait a minute and try again.";
  }
  if (code == "offline") {
    return "No internet connection. Oskavel needs it once to get its keys.";
  }
  // Codes without a text of their own, such as "not_set_up", show the message that came with them,
  // even an empty one.
  if (message) {
    return *message;
  }
  return "The key server couldn't be reached.";
}

}  // namespace oskavel
