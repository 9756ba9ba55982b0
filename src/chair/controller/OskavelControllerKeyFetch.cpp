// The key fetch driven from the reader loop and the key server's replies, and the
// import of a pair, checked against the connected chair.
#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/keyserver/KeyServer.h"
#include "chair/protocol/TextCase.h"

namespace oskavel {

namespace {

// Gets the connected chair's key pair from the key server, checks it and puts it to use. On each
// reader pass the runner decides under the lock what comes next; the question to the server, the
// write to the chair and the change notice then follow with the lock released. Replies come back
// through the gate with the generation of their question, and keys that arrive go through
// importKeys, which tests them against what the chair has sent before saving them.
const char* const badKeys = "The keys must be hex strings of at least 32 characters.";

bool sameSerial(const std::string& a, const std::string& b) {
  return TextCase::upper(a) == TextCase::upper(b);
}

}  // namespace

void OskavelController::driveKeyFetch(ChairLink& link) {
  KeyFetchRunner::Pass pass;
  {
    std::lock_guard hold(lock_);
    // Without a key server (tests of other parts) keys come only by import.
    std::optional<std::string> chair;
    bool wanted = false;
    // In the demo, or before the chair has told its serial, the runner is still driven, but with
    // no chair and nothing wanted.
    if (!demo_ && serial_ && options_.keyServer) {
      chair = serial_;
      wanted = keyTrouble_.callsForFetch(keyStore_.keys(*serial_).has_value());
    }
    pass = keyFetch_.drive(chair, wanted, now());
  }
  // The server is asked with no lock held (its client reads the preferences).
  if (pass.ask) {
    askKeyServer(*pass.ask);
  }
  if (pass.write) {
    link.write(*pass.write);
  }
  if (pass.changed) {
    notifyChange();
  }
}

void OskavelController::askKeyServer(const KeyServerAsk& ask) {
  KeyServer* server = options_.keyServer;
  auto gate = replyGate_;
  // Copied because ask belongs to the caller's pass, which may be gone when the reply comes.
  uint64_t generation = ask.generation;
  if (ask.kind == KeyServerAsk::Kind::challenge) {
    server->challenge(ask.serial, [this, gate, generation](auto result) {
      gate->pass([&] { challengeArrived(result, generation); });
    });
  } else {
    server->keys(ask.request, [this, gate, generation](auto result) {
      gate->pass([&] { keysArrived(result, generation); });
    });
  }
}

void OskavelController::challengeArrived(const KeyServer::Result<KeyChallenge>& result,
                                         uint64_t generation) {
  bool taken;
  {
    std::lock_guard hold(lock_);
    // The first key check is written by the reader's next pass.
    taken = keyFetch_.challengeArrived(generation, result, now());
  }
  if (taken) {
    notifyChange();
  }
}

void OskavelController::keysArrived(const KeyServer::Result<KeyServerKeys>& result,
                                    uint64_t generation) {
  if (const auto* failure = std::get_if<KeyServer::Failure>(&result)) {
    std::lock_guard hold(lock_);
    keyFetch_.keysRefused(generation, *failure, now());
  } else {
    const KeyServerKeys& keys = std::get<KeyServerKeys>(result);
    // The pair is the chair's whatever became of this attempt, so it is kept.
    ImportResult imported = importKeys(KeyStore::Parsed{keys.serial, keys.keys()}, true);
    // importKeys locks for itself and has let go by now, so the lock is taken again just to tell
    // the runner the outcome.
    std::lock_guard hold(lock_);
    keyFetch_.keysImported(generation, imported, now());
  }
  notifyChange();
}

void OskavelController::retryKeyFetch() {
  std::lock_guard hold(lock_);
  keyFetch_.retry();
}

std::optional<std::string> OskavelController::keyFetchMessage() {
  std::lock_guard hold(lock_);
  return keyFetch_.message();
}

OskavelController::FetchState OskavelController::fetchState() {
  std::lock_guard hold(lock_);
  return keyFetch_.state();
}

OskavelController::ImportResult OskavelController::importKeys(const KeyStore::Parsed& parsed,
                                                              bool listed) {
  return importKeys(std::vector<KeyStore::Parsed>{parsed}, listed).front();
}

std::vector<OskavelController::ImportResult> OskavelController::importKeys(
    const std::vector<KeyStore::Parsed>& pairs, bool listed) {
  std::vector<ImportResult> results;
  KeyStoreWrites writes;
  {
    std::lock_guard hold(lock_);
    for (const auto& parsed : pairs) {
      results.push_back(importUnderLock(parsed, listed));
    }
    writes = keyStore_.takeWrites();
  }
  // The files once for the whole import, and without the lock: a large key file takes
  // a while to write, and chair input must not wait for it.
  try {
    writes.run();
  } catch (const std::exception& error) {
    for (auto& result : results) {
      if (result.kind == ImportResult::Kind::verified ||
          result.kind == ImportResult::Kind::savedUnverified) {
        result = ImportResult::failed(error.what());
      }
    }
  }
  return results;
}

OskavelController::ImportResult OskavelController::importUnderLock(const KeyStore::Parsed& parsed,
                                                                   bool listed) {
  std::optional<std::string> serial = parsed.serial ? parsed.serial : chairSerial();
  if (!serial) {
    return ImportResult::noSerial();
  }
  if (!parsed.keys.k1() || !parsed.keys.k2()) {
    return ImportResult::failed(badKeys);
  }
  bool current = chairLinked() && (!serial_ || sameSerial(*serial_, *serial));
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
    keyTrouble_.clear();
  }
  return key1OK == true && key2OK == true ? ImportResult::verified(*serial)
                                          : ImportResult::savedUnverified(*serial);
}

}  // namespace oskavel
