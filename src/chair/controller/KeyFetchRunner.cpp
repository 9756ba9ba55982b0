/*
 * Runs the key fetch as a state machine: idle, requestingChallenge, awaitingChair, requestingKeys,
 * done, with failed as the way out when a step goes wrong. drive() starts attempts and repeats
 * overdue key checks. challengeArrived() and chairAnswered() move the state on and leave the next
 * bytes or request in pendingWrite_ or pendingAsk_, which the following drive() hands out.
 * generation_ ties a server reply to its attempt, while failures_ lives on from one attempt to the
 * next and sets the wait between them.
 */
#include "chair/controller/KeyFetchRunner.h"

#include <utility>

#include "chair/keyserver/KeyFetch.h"
#include "chair/protocol/TextCase.h"

namespace oskavel {

namespace {

const char* const noAnswer = "Oskavel didn't answer the key check. Replug it and try again.";
const char* const unusableChallenge = "The key server sent an unusable challenge.";
const char* const keysMismatch = "The key server's keys don't match this Oskavel.";
const char* const notSaved = "Couldn't save the keys: ";

}  // namespace

KeyFetchRunner::Pass KeyFetchRunner::drive(const std::optional<std::string>& chair, bool wanted,
                                           double now) {
  using Kind = KeyFetchState::Kind;
  Pass pass;
  // Taking both by exchange hands each out once. It comes before the test of chair, so work
  // already queued still goes out on a pass that may not fetch. Without a serial no timer below is
  // looked at either.
  pass.write = std::exchange(pendingWrite_, std::nullopt);
  pass.ask = std::exchange(pendingAsk_, std::nullopt);
  if (!chair) {
    return pass;
  }
  switch (state_.kind) {
    case Kind::idle:
      if (wanted) {
        pass.ask = start(*chair);
        pass.changed = true;
      }
      break;
    case Kind::failed:
      if (wanted && now >= state_.retryAt) {
        pass.ask = start(*chair);
        pass.changed = true;
      }
      break;
    case Kind::awaitingChair:
      if (now > state_.deadline) {
        // With answerWait 2 and maxSends 3, a challenge arriving at 10.0 is due by 12.0. A pass at
        // 12.1 sends the second check, due by 14.1, one at 14.2 the third, due by 16.2, and the
        // first pass after that fails the attempt.
        auto bytes = state_.sends < maxSends ? KeyFetch::idRequest(state_.challenge) : std::nullopt;
        if (bytes) {
          state_.sends += 1;
          state_.deadline = now + answerWait;
          pass.write = std::move(bytes);  // a key check sent again: older bytes are dropped
        } else {
          fail(std::nullopt, noAnswer, now);
          pass.changed = true;
        }
      }
      break;
    // No timer runs here for these states; while a request is out, the server's reply moves the
    // fetch on.
    case Kind::requestingChallenge:
    case Kind::requestingKeys:
    case Kind::done:
      break;
  }
  return pass;
}

KeyServerAsk KeyFetchRunner::start(const std::string& serial) {
  // Replies to earlier attempts stop matching from here. failures_ is left alone, so that waits
  // keep building up over failed attempts.
  ++generation_;
  serial_ = serial;
  state_ = KeyFetchState::of(KeyFetchState::Kind::requestingChallenge);
  KeyServerAsk ask;
  ask.kind = KeyServerAsk::Kind::challenge;
  ask.generation = generation_;
  ask.serial = serial;
  return ask;
}

bool KeyFetchRunner::challengeArrived(uint64_t generation,
                                      const KeyServer::Result<KeyChallenge>& result, double now) {
  // The generation alone isn't enough: a second reply to the same request would still match it,
  // but finds the state already moved on.
  if (generation != generation_ || state_.kind != KeyFetchState::Kind::requestingChallenge) {
    return false;
  }
  if (const auto* failure = std::get_if<KeyServer::Failure>(&result)) {
    fail(failure->code, failure->description(), now);
    return true;
  }
  const KeyChallenge& challenge = std::get<KeyChallenge>(result);
  // Serials are compared without regard to case. A challenge for another chair and one that gives
  // no request bytes both end as unusable.
  auto bytes = TextCase::upper(challenge.serial) == TextCase::upper(serial_)
                   ? KeyFetch::idRequest(challenge)
                   : std::nullopt;
  if (!bytes) {
    fail(std::nullopt, unusableChallenge, now);
    return true;
  }
  // The first check counts as sent and its wait starts now, although the bytes leave only with the
  // next drive().
  state_ = KeyFetchState::awaiting(challenge, 1, now + answerWait);
  pendingWrite_ = std::move(bytes);
  return true;
}

void KeyFetchRunner::chairAnswered(const OskavelID& id) {
  if (state_.kind != KeyFetchState::Kind::awaitingChair) {
    return;
  }
  auto request = KeyFetch::request(state_.challenge, id);
  if (!request) {
    return;  // not the answer to this check; the wait goes on
  }
  // The new state holds an empty challenge, so the request has to be built before this. Leaving
  // awaitingChair also makes further identity answers do nothing, which keeps it to one keys
  // request per check.
  state_ = KeyFetchState::of(KeyFetchState::Kind::requestingKeys);
  KeyServerAsk ask;
  ask.kind = KeyServerAsk::Kind::keys;
  ask.generation = generation_;
  ask.request = *request;
  pendingAsk_ = std::move(ask);
}

void KeyFetchRunner::keysRefused(uint64_t generation, const KeyServer::Failure& failure,
                                 double now) {
  if (generation == generation_) {
    fail(failure.code, failure.description(), now);
  }
}

void KeyFetchRunner::keysImported(uint64_t generation, const KeyImportResult& imported,
                                  double now) {
  if (generation != generation_) {
    return;
  }
  switch (imported.kind) {
    case KeyImportResult::Kind::verified:
    case KeyImportResult::Kind::savedUnverified:
      state_ = KeyFetchState::of(KeyFetchState::Kind::done);
      // The next failure then counts as the first again and gets the wait for one failure.
      failures_ = 0;
      break;
    case KeyImportResult::Kind::mismatch:
    case KeyImportResult::Kind::noSerial:
      fail(std::nullopt, keysMismatch, now);
      break;
    case KeyImportResult::Kind::failed:
      fail(std::nullopt, notSaved + imported.message, now);
      break;
  }
}

void KeyFetchRunner::fail(const std::optional<std::string>& code, const std::string& message,
                          double now) {
  // Counted before the wait is worked out, so backoff() sees 1 for a first failure. The code is
  // the server's, or none for a failure found on this side.
  failures_ += 1;
  message_ = message;
  state_ = KeyFetchState::failedUntil(now + KeyFetch::backoff(failures_, code));
}

void KeyFetchRunner::linkUp() {
  state_ = KeyFetchState::of(KeyFetchState::Kind::idle);
  // A reply still on its way from the old link now fails the generation test, and clearing the
  // pending work keeps the old chair's bytes off the new link.
  ++generation_;
  failures_ = 0;
  pendingWrite_.reset();
  pendingAsk_.reset();
}

void KeyFetchRunner::retry() {
  // From failed this skips what is left of the wait. The fetch itself starts in the next drive()
  // that has a serial and is wanted.
  if (!underWay()) {
    forgotten();  // idle with no failures, as for a forgotten chair
  }
}

void KeyFetchRunner::forgotten() {
  state_ = KeyFetchState::of(KeyFetchState::Kind::idle);
  failures_ = 0;
}

bool KeyFetchRunner::underWay() const {
  using Kind = KeyFetchState::Kind;
  return state_.kind == Kind::awaitingChair || state_.kind == Kind::requestingChallenge ||
         state_.kind == Kind::requestingKeys;
}

std::optional<std::string> KeyFetchRunner::message() const {
  // message_ keeps its old text after a new start, so the state decides whether it shows.
  return state_.kind == KeyFetchState::Kind::failed ? message_ : std::nullopt;
}

}  // namespace oskavel
