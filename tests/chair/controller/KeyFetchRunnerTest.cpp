// The key fetch's state machine on a clock the test sets: what each pass hands out,
// the key checks and their time-outs, the server's replies and the back-off.
#include "chair/controller/KeyFetchRunner.h"

#include <gtest/gtest.h>

#include "base/Hex.h"
#include "chair/protocol/OskavelParser.h"

namespace oskavel {
namespace {

using Kind = KeyFetchState::Kind;

const std::string serial = "0A1B2C3D-4E5F6071-8293A4B5";
// Sixteen bytes in hex. The unusable nonces further down differ from it only in the first byte or
// in the length.
const std::string nonce = "00112233445566778899aabbccddeeff";
const char* const noAnswer = "Oskavel didn't answer the key check. Replug it and try again.";
const char* const mismatch = "The key server's keys don't match this Oskavel.";

// The time and the token have no meaning to the runner here; what matters is that both come back
// unchanged in the keys request.
KeyChallenge challengeFor(const std::string& chair, const std::string& nonceText = nonce) {
  return {chair, nonceText, 1700000000, "token-1"};
}

// The chair's answer to the key check of `challengeFor(serial)`.
OskavelID answer(const std::string& chair = serial) {
  // The second field repeats the nonce, which is how the runner tells an answer to its own check
  // from another. The last field is the signature, which goes to the server as hex.
  return {chair, *Hex::bytes(nonce), Bytes(16, 0x42)};
}

Bytes keyCheck() {
  return OskavelParser::idRequest(*Hex::bytes(nonce));
}

// The helpers build on one another, and each leaves the runner at a known point: started in
// requestingChallenge, checking in awaitingChair with one check written, failWith in failed. Only
// failWith moves the clock.
class KeyFetchRunnerTest : public ::testing::Test {
 protected:
  // A fetch that has asked for a challenge: its generation.
  uint64_t started() {
    auto pass = runner.drive(serial, true, clock);
    EXPECT_TRUE(pass.ask.has_value());
    // The 0 keeps a missing ask a plain test failure instead of a read from an empty optional.
    return pass.ask ? pass.ask->generation : 0;
  }
  // A fetch whose first key check has been written.
  uint64_t checking() {
    uint64_t generation = started();
    EXPECT_TRUE(runner.challengeArrived(generation, challengeFor(serial), clock));
    EXPECT_EQ(runner.drive(serial, true, clock).write, keyCheck());
    return generation;
  }
  // Fails the attempt under way with the server's code; the seconds until the next.
  double failWith(std::optional<std::string> code) {
    uint64_t generation = started();
    runner.challengeArrived(generation, KeyServer::Failure{std::move(code), "Back soon."}, clock);
    EXPECT_EQ(runner.state().kind, Kind::failed);
    double wait = runner.state().retryAt - clock;
    // Moves to the moment the next attempt may start, so that failWith, started or checking can be
    // called again straight away.
    clock = runner.state().retryAt;
    return wait;
  }

  KeyFetchRunner runner;
  double clock = 100;
};

// A fetch needs both a serial and a trouble that calls for keys. The pass that starts it hands out
// the challenge request once and reports the change of state.
TEST_F(KeyFetchRunnerTest, AFetchStartsOnlyForANamedChairWhoseTroubleCallsForIt) {
  EXPECT_FALSE(runner.drive(std::nullopt, true, clock).ask);
  EXPECT_FALSE(runner.drive(serial, false, clock).ask);
  EXPECT_EQ(runner.state().kind, Kind::idle);

  auto pass = runner.drive(serial, true, clock);
  ASSERT_TRUE(pass.ask);
  EXPECT_EQ(pass.ask->kind, KeyServerAsk::Kind::challenge);
  EXPECT_EQ(pass.ask->serial, serial);
  EXPECT_TRUE(pass.changed);
  EXPECT_FALSE(pass.write);
  EXPECT_EQ(runner.state().kind, Kind::requestingChallenge);
  EXPECT_TRUE(runner.underWay());
  // Nothing more while the server is asked.
  pass = runner.drive(serial, true, clock + 60);
  EXPECT_FALSE(pass.ask || pass.write || pass.changed);
}

TEST_F(KeyFetchRunnerTest, TheChairsSignedAnswerBecomesTheKeysRequestOnTheNextPass) {
  uint64_t generation = checking();
  // The send count is already 1 and the deadline runs from the challenge's arrival.
  EXPECT_EQ(runner.state(),
            KeyFetchState::awaiting(challengeFor(serial), 1, clock + KeyFetchRunner::answerWait));
  // An answer to another check, or from another chair, leaves the wait as it is.
  OskavelID other = answer();
  other.raw = Bytes(16, 1);
  runner.chairAnswered(other);
  runner.chairAnswered(answer("FFFFFFFF-4E5F6071-8293A4B5"));
  EXPECT_EQ(runner.state().kind, Kind::awaitingChair);

  // chairAnswered returns nothing: it only changes the state and leaves the request for the next
  // drive to hand out.
  runner.chairAnswered(answer());
  EXPECT_EQ(runner.state().kind, Kind::requestingKeys);
  auto pass = runner.drive(serial, true, clock);
  ASSERT_TRUE(pass.ask);
  EXPECT_EQ(pass.ask->kind, KeyServerAsk::Kind::keys);
  // One generation covers the whole attempt, from the challenge to the keys.
  EXPECT_EQ(pass.ask->generation, generation);
  EXPECT_EQ(pass.ask->request,
            (KeyFetchRequest{serial, nonce, 1700000000, "token-1", Hex::string(Bytes(16, 0x42))}));
  EXPECT_FALSE(runner.drive(serial, true, clock).ask) << "asked once";
}

TEST_F(KeyFetchRunnerTest, AnUnansweredCheckGoesOutThreeTimesThenTheAttemptFails) {
  checking();
  // Starts at 2 because checking has written the first check. Each resend sets a new deadline, so
  // every round has to wait the full answerWait again.
  for (int sends = 2; sends <= KeyFetchRunner::maxSends; ++sends) {
    SCOPED_TRACE(sends);
    clock += KeyFetchRunner::answerWait;  // due now, not yet overdue
    EXPECT_FALSE(runner.drive(serial, true, clock).write);
    clock += 0.01;
    EXPECT_EQ(runner.drive(serial, true, clock).write, keyCheck());
    EXPECT_EQ(runner.state().sends, sends);
  }
  // The last check gets its full wait too; only then does the attempt fail, and a first failure
  // waits 15 s.
  clock += KeyFetchRunner::answerWait + 0.01;
  auto pass = runner.drive(serial, true, clock);
  EXPECT_FALSE(pass.write);
  EXPECT_TRUE(pass.changed);
  EXPECT_EQ(runner.state(), KeyFetchState::failedUntil(clock + 15));
  EXPECT_EQ(runner.message(), noAnswer);
  // Once the wait is over, the trouble starts another attempt.
  EXPECT_FALSE(runner.drive(serial, true, clock + 14.9).ask);
  // The retry time is inclusive, unlike the answer's deadline: the attempt starts at exactly 15 s.
  EXPECT_TRUE(runner.drive(serial, true, clock + 15).ask);
  EXPECT_EQ(runner.message(), std::nullopt);
}

TEST_F(KeyFetchRunnerTest, AResentCheckTakesThePlaceOfAFirstOneNotYetWritten) {
  // Stops short of checking, so the first key check is still waiting to be collected when its
  // answer is already overdue.
  uint64_t generation = started();
  ASSERT_TRUE(runner.challengeArrived(generation, challengeFor(serial), clock));
  clock += KeyFetchRunner::answerWait + 0.5;  // the reader came round late
  auto pass = runner.drive(serial, true, clock);
  EXPECT_EQ(pass.write, keyCheck());
  // Two sends are counted though one was written: the overdue check replaces the uncollected one,
  // so the chair doesn't get the same check twice in a row.
  EXPECT_EQ(runner.state().sends, 2);
  EXPECT_FALSE(runner.drive(serial, true, clock).write) << "written once";
}

TEST_F(KeyFetchRunnerTest, AnUnusableChallengeFailsTheAttempt) {
  const KeyChallenge cases[] = {
      challengeFor("FFFFFFFF-4E5F6071-8293A4B5"),                // another chair's
      challengeFor(serial, "3c112233445566778899aabbccddeeff"),  // a command byte
      challengeFor(serial, "00112233445566778899aabbccddee"),    // too short
  };
  for (const auto& challenge : cases) {
    SCOPED_TRACE(challenge.serial + " " + challenge.nonce);
    // A runner for each case, since one that has failed would hold back the next attempt until its
    // retry time.
    KeyFetchRunner fresh;
    uint64_t generation = fresh.drive(serial, true, clock).ask->generation;
    // True means that the reply belonged to the attempt and changed the state, not that the
    // challenge was usable.
    EXPECT_TRUE(fresh.challengeArrived(generation, challenge, clock));
    EXPECT_EQ(fresh.state().kind, Kind::failed);
    EXPECT_EQ(fresh.message(), "The key server sent an unusable challenge.");
    EXPECT_FALSE(fresh.drive(serial, true, clock).write);
  }
  // The serial is compared without regard to case.
  uint64_t generation = started();
  EXPECT_TRUE(
      runner.challengeArrived(generation, challengeFor("0a1b2c3d-4e5f6071-8293a4b5"), clock));
  EXPECT_EQ(runner.state().kind, Kind::awaitingChair);
}

// A pair that was saved ends the fetch as done even when it couldn't be verified. A mismatch and a
// missing serial share one message, and a failed save carries its own reason.
TEST_F(KeyFetchRunnerTest, WhatBecameOfTheImportedPairEndsTheFetch) {
  struct Case {
    const char* name;
    KeyImportResult imported;
    std::optional<std::string> message;  // none: done
  };
  const Case cases[] = {
      {"verified", KeyImportResult::verified(serial), std::nullopt},
      {"saved unverified", KeyImportResult::savedUnverified(serial), std::nullopt},
      {"mismatch", KeyImportResult::mismatch(serial, false, true), std::string(mismatch)},
      {"no serial", KeyImportResult::noSerial(), std::string(mismatch)},
      {"not saved", KeyImportResult::failed("Disk full."),
       std::string("Couldn't save the keys: Disk full.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyFetchRunner fresh;
    // From here to the keys request the fetch is walked through every stage, as keysImported
    // reports on a request that has been handed out.
    uint64_t generation = fresh.drive(serial, true, clock).ask->generation;
    fresh.challengeArrived(generation, challengeFor(serial), clock);
    fresh.drive(serial, true, clock);  // the key check
    fresh.chairAnswered(answer());
    ASSERT_TRUE(fresh.drive(serial, true, clock).ask);  // the keys request
    fresh.keysImported(generation, c.imported, clock);
    EXPECT_EQ(fresh.state().kind, c.message ? Kind::failed : Kind::done);
    EXPECT_EQ(fresh.message(), c.message);
    EXPECT_FALSE(fresh.underWay());
    // Nothing starts again at once, whatever the trouble says.
    EXPECT_FALSE(fresh.drive(serial, true, clock).ask);
  }
}

// An unknown chair waits 3600 s where another first failure waits 15 s, but it counts as a failure
// all the same. The next one is therefore the second and waits 60 s, then come 300 s and 900 s,
// where the wait stops growing.
TEST_F(KeyFetchRunnerTest, AnUnknownChairWaitsAnHourAndOtherFailuresLongerEachTime) {
  EXPECT_EQ(failWith("unknown_chair"), 3600);
  EXPECT_EQ(runner.message(), "The key server doesn't know this Oskavel yet.");
  // The failures in a row go on counting: the second waits 60 s, then 300 s, then 900 s.
  for (double wait : {60.0, 300.0, 900.0, 900.0}) {
    EXPECT_EQ(failWith("maintenance"), wait);
    EXPECT_EQ(runner.message(), "Back soon.");
  }
  // A refused keys request counts the same.
  uint64_t generation = checking();
  runner.chairAnswered(answer());
  runner.keysRefused(generation, KeyServer::Failure{"bad_signature", "x"}, clock);
  EXPECT_EQ(runner.state(), KeyFetchState::failedUntil(clock + 900));
  // For this code the runner shows its own text and not the server's "x", whereas "maintenance"
  // above passed the server's text through.
  EXPECT_EQ(runner.message(), mismatch);
}

// Replies come back later than they were asked for, so each carries the generation of its attempt.
// One from an attempt that a new link has ended must not touch the attempt that follows.
TEST_F(KeyFetchRunnerTest, RepliesToAnEarlierAttemptChangeNothing) {
  uint64_t first = started();
  runner.linkUp();
  EXPECT_FALSE(runner.challengeArrived(first, challengeFor(serial), clock));
  EXPECT_EQ(runner.state().kind, Kind::idle);
  EXPECT_FALSE(runner.drive(serial, false, clock).write);

  uint64_t second = checking();
  ASSERT_NE(second, first);
  // A second challenge for the attempt is no longer awaited.
  EXPECT_FALSE(runner.challengeArrived(second, challengeFor(serial), clock));
  runner.chairAnswered(answer());
  runner.keysRefused(first, KeyServer::Failure{std::nullopt, "late"}, clock);
  // The state is the one that awaits keys, so only the generation keeps this late success from
  // ending the second attempt.
  runner.keysImported(first, KeyImportResult::verified(serial), clock);
  EXPECT_EQ(runner.state().kind, Kind::requestingKeys);
}

TEST_F(KeyFetchRunnerTest, ANewLinkDropsWhatWasLeftToWriteOrAsk) {
  uint64_t generation = started();
  runner.challengeArrived(generation, challengeFor(serial), clock);
  runner.linkUp();
  // Passing no serial and no trouble keeps a new fetch from starting, so anything handed out here
  // could only be left over from the old link.
  auto pass = runner.drive(std::nullopt, false, clock);
  EXPECT_FALSE(pass.write || pass.ask);
  EXPECT_EQ(runner.state().kind, Kind::idle);
}

// The serial and the trouble decide only whether a fetch starts. One under way goes on without
// them, so both the key check and the keys request still come out.
TEST_F(KeyFetchRunnerTest, WhatIsLeftIsHandedOutAlsoWhileNoFetchMayStart) {
  uint64_t generation = started();
  runner.challengeArrived(generation, challengeFor(serial), clock);
  EXPECT_EQ(runner.drive(std::nullopt, false, clock).write, keyCheck());
  runner.chairAnswered(answer());
  EXPECT_TRUE(runner.drive(std::nullopt, false, clock).ask);
}

TEST_F(KeyFetchRunnerTest, RetryStartsAfreshFromAFailureButLeavesAFetchUnderWay) {
  // Two failures in a row: without the reset a third would wait 300 s and not the 15 s expected
  // below.
  failWith("unknown_chair");
  failWith(std::nullopt);
  runner.retry();
  EXPECT_EQ(runner.state().kind, Kind::idle);
  EXPECT_EQ(runner.message(), std::nullopt);
  EXPECT_EQ(failWith(std::nullopt), 15) << "the failures start again from one";

  started();
  // Resetting here would drop a request the server is already answering, so retry leaves the state
  // as it is.
  runner.retry();
  EXPECT_EQ(runner.state().kind, Kind::requestingChallenge);
}

// As with retry, the 15 s at the end show that the count went back to zero: a third failure in a
// row would have waited 300 s.
TEST_F(KeyFetchRunnerTest, ForgettingTheChairGoesIdleWithNoFailures) {
  failWith(std::nullopt);
  failWith(std::nullopt);
  runner.forgotten();
  EXPECT_EQ(runner.state().kind, Kind::idle);
  EXPECT_EQ(runner.message(), std::nullopt);
  EXPECT_EQ(failWith(std::nullopt), 15);
}

}  // namespace
}  // namespace oskavel
