// The key fetch (challenge from the key server, signed by the chair, pair from the
// server) and the import of a pair, checked against the connected chair.
#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/keyserver/KeyFetch.h"
#include "chair/keyserver/KeyServer.h"
#include "chair/protocol/TextCase.h"

namespace oskavel {

namespace {

constexpr double answerWait = 2.0;  // seconds for the chair to answer a key check
constexpr int resends = 2;          // further key checks after the first

const char* const noAnswer = "Oskavel didn't answer the key check. Replug it and try again.";
const char* const unusableChallenge = "The key server sent an unusable challenge.";
const char* const keysMismatch = "The key server's keys don't match this Oskavel.";
const char* const badKeys = "The keys must be hex strings of at least 32 characters.";

bool sameSerial(const std::string& a, const std::string& b) {
  return TextCase::upper(a) == TextCase::upper(b);
}

}  // namespace

void OskavelController::keyFetchLinkUp() {
  fetchState_ = FetchState::of(FetchState::Kind::idle);
  ++fetchGeneration_;
  fetchFailures_ = 0;
  fetchMessage_.reset();
  pendingWrite_.reset();
  pendingRequest_ = nullptr;
}

bool OskavelController::keyFetchUnderWay() const {
  using Kind = FetchState::Kind;
  return fetchState_.kind == Kind::awaitingChair || fetchState_.kind == Kind::requestingChallenge ||
         fetchState_.kind == Kind::requestingKeys;
}

void OskavelController::driveKeyFetch(ChairLink& link) {
  using Kind = FetchState::Kind;
  std::optional<Bytes> pending;
  std::optional<Bytes> resend;
  std::function<void()> request;
  bool changed = false;
  {
    std::lock_guard hold(lock_);
    pending = std::exchange(pendingWrite_, std::nullopt);
    request = std::exchange(pendingRequest_, nullptr);
    // Without a key server (tests of other parts) keys come only by import.
    if (!demo_ && serial_ && options_.keyServer) {
      bool stored = keyStore_.keys(*serial_).has_value();
      bool trigger = stored ? macFailCount_ > 20 : (noKeyCount_ > 5 || macFailCount_ > 5);
      double time = now();
      switch (fetchState_.kind) {
        case Kind::idle:
          if (trigger) {
            request = startKeyFetch(*serial_);
            changed = true;
          }
          break;
        case Kind::failed:
          if (trigger && time >= fetchState_.retryAt) {
            request = startKeyFetch(*serial_);
            changed = true;
          }
          break;
        case Kind::awaitingChair:
          if (time > fetchState_.deadline) {
            auto bytes = fetchState_.sends <= resends ? KeyFetch::idRequest(fetchState_.challenge)
                                                      : std::nullopt;
            if (bytes) {
              fetchState_.sends += 1;
              fetchState_.deadline = time + answerWait;
              resend = std::move(bytes);
            } else {
              failKeyFetch(std::nullopt, noAnswer);
              changed = true;
            }
          }
          break;
        case Kind::requestingChallenge:
        case Kind::requestingKeys:
        case Kind::done:
          break;
      }
    }
  }
  // The server is asked with no lock held (its client reads the preferences).
  if (request) {
    request();
  }
  if (resend) {
    link.write(*resend);  // a re-sent key check takes this pass; older bytes are dropped
  } else if (pending) {
    link.write(*pending);
  }
  if (changed) {
    notifyChange();
  }
}

std::function<void()> OskavelController::startKeyFetch(const std::string& serial) {
  uint64_t generation = ++fetchGeneration_;
  fetchState_ = FetchState::of(FetchState::Kind::requestingChallenge);
  fetchMessage_.reset();
  KeyServer* server = options_.keyServer;
  auto gate = replyGate_;
  return [this, server, gate, serial, generation] {
    server->challenge(serial, [this, gate, serial, generation](auto result) {
      gate->pass([&] { challengeArrived(std::move(result), serial, generation); });
    });
  };
}

void OskavelController::challengeArrived(KeyServer::Result<KeyChallenge> result,
                                         const std::string& serial, uint64_t generation) {
  {
    std::lock_guard hold(lock_);
    if (generation != fetchGeneration_ ||
        fetchState_.kind != FetchState::Kind::requestingChallenge) {
      return;
    }
    if (auto* failure = std::get_if<KeyServer::Failure>(&result)) {
      failKeyFetch(failure->code, failure->description());
    } else {
      const KeyChallenge& challenge = std::get<KeyChallenge>(result);
      auto bytes =
          sameSerial(challenge.serial, serial) ? KeyFetch::idRequest(challenge) : std::nullopt;
      if (bytes) {
        fetchState_ = FetchState::awaiting(challenge, 1, now() + answerWait);
        pendingWrite_ = std::move(bytes);  // the reader writes it on its next pass
      } else {
        failKeyFetch(std::nullopt, unusableChallenge);
      }
    }
  }
  notifyChange();
}

void OskavelController::chairAnswered(const OskavelID& id) {
  if (fetchState_.kind != FetchState::Kind::awaitingChair) {
    return;
  }
  auto request = KeyFetch::request(fetchState_.challenge, id);
  if (!request) {
    return;  // not the answer to this check; the wait goes on
  }
  fetchState_ = FetchState::of(FetchState::Kind::requestingKeys);
  uint64_t generation = fetchGeneration_;
  KeyServer* server = options_.keyServer;
  auto gate = replyGate_;
  // Sent by the reader's next pass, once the lock is released.
  pendingRequest_ = [this, server, gate, request = *request, generation] {
    server->keys(request, [this, gate, generation](auto result) {
      gate->pass([&] { keysArrived(std::move(result), generation); });
    });
  };
}

void OskavelController::keysArrived(KeyServer::Result<KeyServerKeys> result, uint64_t generation) {
  if (auto* failure = std::get_if<KeyServer::Failure>(&result)) {
    std::lock_guard hold(lock_);
    if (generation == fetchGeneration_) {
      failKeyFetch(failure->code, failure->description());
    }
  } else {
    const KeyServerKeys& keys = std::get<KeyServerKeys>(result);
    // The pair is the chair's whatever became of this attempt, so it is kept.
    ImportResult imported = importKeys(KeyStore::Parsed{keys.serial, keys.keys()}, true);
    std::lock_guard hold(lock_);
    if (generation == fetchGeneration_) {
      switch (imported.kind) {
        case ImportResult::Kind::verified:
        case ImportResult::Kind::savedUnverified:
          fetchState_ = FetchState::of(FetchState::Kind::done);
          fetchFailures_ = 0;
          fetchMessage_.reset();
          break;
        case ImportResult::Kind::mismatch:
          failKeyFetch(std::nullopt, keysMismatch);
          break;
        case ImportResult::Kind::failed:
          failKeyFetch(std::nullopt, "Couldn't save the keys: " + imported.message);
          break;
        case ImportResult::Kind::noSerial:
          failKeyFetch(std::nullopt, keysMismatch);
          break;
      }
    }
  }
  notifyChange();
}

void OskavelController::failKeyFetch(const std::optional<std::string>& code,
                                     const std::string& message) {
  fetchFailures_ += 1;
  fetchMessage_ = message;
  fetchState_ = FetchState::failedUntil(now() + KeyFetch::backoff(fetchFailures_, code));
}

void OskavelController::retryKeyFetch() {
  std::lock_guard hold(lock_);
  if (keyFetchUnderWay()) {
    return;
  }
  fetchFailures_ = 0;
  fetchMessage_.reset();
  fetchState_ = FetchState::of(FetchState::Kind::idle);
}

std::optional<std::string> OskavelController::keyFetchMessage() {
  std::lock_guard hold(lock_);
  return fetchState_.kind == FetchState::Kind::failed ? fetchMessage_ : std::nullopt;
}

OskavelController::FetchState OskavelController::fetchState() {
  std::lock_guard hold(lock_);
  return fetchState_;
}

OskavelController::ImportResult OskavelController::importKeys(const KeyStore::Parsed& parsed,
                                                              bool listed) {
  std::lock_guard hold(lock_);
  std::optional<std::string> serial = parsed.serial ? parsed.serial : serial_;
  if (!serial) {
    return ImportResult::noSerial();
  }
  if (!parsed.keys.k1() || !parsed.keys.k2()) {
    return ImportResult::failed(badKeys);
  }
  bool current = portPath_.has_value() && (!serial_ || sameSerial(*serial_, *serial));
  std::optional<bool> key2OK;
  if (lastID_ && sameSerial(lastID_->serial, *serial)) {
    key2OK = OskavelParser::verifyKey2(parsed.keys, *lastID_);
  }
  std::optional<bool> key1OK;
  if (current && parser_.lastStrongFrame()) {
    key1OK = OskavelParser::verifyKey1(parsed.keys, *parser_.lastStrongFrame());
  }
  if (key1OK == false || key2OK == false) {
    return ImportResult::mismatch(*serial, key1OK, key2OK);
  }
  try {
    keyStore_.save(parsed.keys, *serial, listed || current);
  } catch (const std::exception& error) {
    return ImportResult::failed(error.what());
  }
  if (current) {
    parser_.setKeys(parsed.keys);
    noKeyCount_ = 0;
    macFailCount_ = 0;
  }
  return key1OK == true && key2OK == true ? ImportResult::verified(*serial)
                                          : ImportResult::savedUnverified(*serial);
}

}  // namespace oskavel
