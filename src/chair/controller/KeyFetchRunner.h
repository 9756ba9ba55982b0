#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Bytes.h"
#include "chair/controller/KeyImportResult.h"
#include "chair/keyserver/KeyServer.h"
#include "chair/keyserver/KeyServerRecords.h"
#include "chair/protocol/OskavelID.h"

namespace oskavel {

// Where the fetch of the connected chair's keys stands. Times are on the caller's
// clock.
struct KeyFetchState {
  enum class Kind { awaitingChair, failed, idle, requestingChallenge, requestingKeys, done };
  Kind kind = Kind::idle;
  KeyChallenge challenge;  // awaitingChair
  int sends = 0;           // awaitingChair: key checks written so far
  double deadline = 0;     // awaitingChair: the chair's answer is due by then
  double retryAt = 0;      // failed: a new attempt may start from then

  static KeyFetchState of(Kind kind) {
    KeyFetchState state;
    state.kind = kind;
    return state;
  }
  static KeyFetchState awaiting(KeyChallenge challenge, int sends, double deadline) {
    return {Kind::awaitingChair, std::move(challenge), sends, deadline, 0};
  }
  static KeyFetchState failedUntil(double retryAt) { return {Kind::failed, {}, 0, 0, retryAt}; }
  bool operator==(const KeyFetchState&) const = default;
};

// A request for the key server. Its reply goes back to the runner with the
// request's generation, which tells a reply of an earlier attempt apart.
struct KeyServerAsk {
  enum class Kind { challenge, keys };
  Kind kind = Kind::challenge;
  uint64_t generation = 0;
  std::string serial;       // challenge: for this chair
  KeyFetchRequest request;  // keys: the challenge with the chair's signature

  bool operator==(const KeyServerAsk&) const = default;
};

// The fetch of a chair's keys: a challenge from the key server, the chair's
// signature of it (a key check sent over the link), the pair from the server. A
// failed attempt waits longer each time before the next may start. The runner has
// no lock: the device controller calls it with its own lock held, from the reader
// loop (`drive` each pass of a USB link, `chairAnswered` for each identity answer),
// from the key server's replies and from the main thread. It neither writes nor asks
// by itself: `drive` hands out the bytes for the chair and the request for the
// server, which the controller writes and makes once its lock is released.
class KeyFetchRunner {
 public:
  // Seconds for the chair to answer a key check.
  static constexpr double answerWait = 2.0;
  // Key checks of one attempt, the first one included.
  static constexpr int maxSends = 3;

  struct Pass {
    std::optional<Bytes> write;       // for the chair
    std::optional<KeyServerAsk> ask;  // for the key server
    bool changed = false;             // the state changed in a way the user sees
  };

  // Once per reader pass. `chair`: the serial to fetch for, none while no fetch may
  // run (demo mode, no key server, the chair not named yet); then only what earlier
  // calls left is handed out. `wanted`: the key trouble calls for a fetch.
  Pass drive(const std::optional<std::string>& chair, bool wanted, double now);

  // For each identity answer of the chair: the answer to the key check goes to the
  // server on the next pass.
  void chairAnswered(const OskavelID& id);
  // The server's challenge; false when it came for an attempt no longer waiting
  // for it, and was dropped.
  bool challengeArrived(uint64_t generation, const KeyServer::Result<KeyChallenge>& result,
                        double now);
  // The server's answer to the keys request: refused, or a pair the caller imported
  // (whatever became of the attempt: the pair is the chair's). Either changes the
  // fetch only for the attempt under way.
  void keysRefused(uint64_t generation, const KeyServer::Failure& failure, double now);
  void keysImported(uint64_t generation, const KeyImportResult& imported, double now);

  // A new link: idle, with no failures, and no reply to an earlier request counts.
  void linkUp();
  // The user's "get the keys again": unless a fetch is under way, starts afresh.
  void retry();
  // The chair whose keys were in use is forgotten: idle, with no failures.
  void forgotten();

  bool underWay() const;
  const KeyFetchState& state() const { return state_; }
  // The text of the last failure while the fetch stands failed.
  std::optional<std::string> message() const;

 private:
  KeyServerAsk start(const std::string& serial);
  void fail(const std::optional<std::string>& code, const std::string& message, double now);

  KeyFetchState state_;
  uint64_t generation_ = 0;
  std::string serial_;  // of the latest attempt
  int failures_ = 0;
  std::optional<std::string> message_;      // of the last failure; shown only while failed
  std::optional<Bytes> pendingWrite_;       // the first key check
  std::optional<KeyServerAsk> pendingAsk_;  // the keys request
};

}  // namespace oskavel
