#pragma once

#include <optional>
#include <string>

#include "base/Bytes.h"
#include "chair/keyserver/KeyServerRecords.h"
#include "chair/protocol/OskavelID.h"

namespace oskavel {

// The pure rules of fetching a chair's keys from the key server.
struct KeyFetch {
  // The challenge's 16 nonce bytes: none unless the nonce is exactly 32 hex digits
  // (either case) and no byte is one of the chair's command bytes.
  static std::optional<Bytes> nonceBytes(const KeyChallenge& challenge);

  // The identity request that carries the nonce, none when the nonce is unusable.
  static std::optional<Bytes> idRequest(const KeyChallenge& challenge);

  // The keys request built from the chair's answer to that identity request; none
  // when the answer does not fit the challenge (other bytes, other serial, a
  // signature that is not 16 bytes). The serial is the one the server wrote.
  static std::optional<KeyFetchRequest> request(const KeyChallenge& challenge, const OskavelID& id);

  // The wait in seconds before the next attempt after `failures` failures in a row;
  // an unknown chair waits an hour whatever the count.
  static double backoff(int failures, const std::optional<std::string>& error);

  // The text shown to the user for a failure with the server's code and message.
  static std::string describe(const std::optional<std::string>& code,
                              const std::optional<std::string>& message);
};

}  // namespace oskavel
