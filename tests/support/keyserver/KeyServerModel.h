#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/Bytes.h"
#include "support/keyserver/LocalKeyServer.h"

namespace oskavel {

// The key server's own behaviour on top of a LocalKeyServer: it knows chairs by
// serial, answers "v1/challenge" with a fresh nonce (never a command byte) and a
// token, and answers "v1/keys" with the chair's pair once the signature is the nonce
// encrypted under the chair's KEY2. Refusals use the server's codes: "unknown_chair",
// "bad_challenge", "bad_signature".
class KeyServerModel {
 public:
  struct Chair {
    std::string serial;
    Bytes key1;
    Bytes key2;
  };

  // Installs itself as the handler of both paths; the server must outlive it.
  explicit KeyServerModel(LocalKeyServer& server);

  void add(const Chair& chair);
  // Makes the keys reply name another serial than the one asked for.
  void answerKeysAs(std::optional<std::string> serial);
  // Every reply waits this long first (a slow server).
  void delayReplies(std::chrono::milliseconds delay);

  int challengesIssued() const;
  int pairsHandedOut() const;
  // The nonce of the latest challenge, as hex text.
  std::string lastNonce() const;

 private:
  struct Outstanding {
    std::string serial;
    std::string nonce;  // lower-case hex
  };

  HttpReply challenge(const HttpRequest& request);
  HttpReply keys(const HttpRequest& request);

  mutable std::mutex mutex_;
  std::map<std::string, Chair> chairs_;             // by upper-case serial
  std::map<std::string, Outstanding> outstanding_;  // by token
  std::optional<std::string> answerAs_;
  std::chrono::milliseconds delay_{0};
  std::string lastNonce_;
  int challenges_ = 0;
  int pairs_ = 0;
};

}  // namespace oskavel
