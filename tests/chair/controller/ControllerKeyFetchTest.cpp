// The key fetch end to end: the chair emulator on a pseudo-terminal, the controller,
// the key-server client and the local key server with the server's own rules.
#include <gtest/gtest.h>

#include "ControllerKeyServerRig.h"
#include "base/Hex.h"

namespace oskavel {
namespace {

using namespace std::chrono_literals;
using FetchKind = OskavelController::FetchState::Kind;
using StatusKind = OskavelController::Status::Kind;

TEST(ControllerKeyFetch, AChairWithUnknownKeysGetsThemAndItsStrongFramesAreRead) {
  ControllerKeyServerRig k;
  k.registerChair();
  k.model.delayReplies(400ms);  // keeps the fetch under way long enough to be seen
  k.start();
  bool sawFetching = false;
  ASSERT_TRUE(k.rig->waitUntil([&] {
    auto status = k.rig->status();
    sawFetching = sawFetching || status.kind == StatusKind::fetchingKeys;
    return status.kind == StatusKind::running;
  }));
  EXPECT_TRUE(sawFetching);
  EXPECT_EQ(k.rig->status().format, "strong");
  // The frames read as soon as the pair is in memory; the fetch ends once its files are
  // written, after the lock is released.
  EXPECT_TRUE(k.rig->waitUntil([&] { return k.fetch().kind == FetchKind::done; }));
  EXPECT_EQ(k.controller().keyFetchMessage(), std::nullopt);
  EXPECT_EQ(k.rig->keyStore->keys(ControllerRig::chairSerial()), ControllerRig::chairKeys());
  EXPECT_EQ(k.model.pairsHandedOut(), 1);
  EXPECT_TRUE(k.server.problems().empty()) << k.server.problems().front();
  // Nothing starts again from done.
  k.rig->runFor(0.5);
  EXPECT_EQ(k.model.challengesIssued(), 1);
}

TEST(ControllerKeyFetch, AChairThatNeverAnswersIsAskedThreeTimesThenTheFetchFails) {
  ControllerKeyServerRig k;
  k.registerChair();
  k.model.delayReplies(300ms);
  k.start();
  // The chair has given its serial (the fetch is asking for a challenge); from now on
  // it keeps silent.
  ASSERT_TRUE(k.waitForFetch(FetchKind::requestingChallenge));
  k.rig->chair.setSilent(true);
  ASSERT_TRUE(k.waitForFetch(FetchKind::awaitingChair));
  Bytes nonce = *Hex::bytes(k.model.lastNonce());
  auto carried = [&] {
    int n = 0;
    for (const Bytes& request : k.rig->chair.idRequests()) {
      n += request == nonce ? 1 : 0;
    }
    return n;
  };
  // Each time the answer is overdue the check goes out again, twice, then the
  // attempt fails.
  for (int sent = 1; sent <= 3; ++sent) {
    ASSERT_TRUE(k.rig->waitUntil([&] { return carried() == sent; })) << sent;
    k.skip(2.1);
  }
  ASSERT_TRUE(k.waitForFetch(FetchKind::failed));
  EXPECT_EQ(k.controller().keyFetchMessage(),
            "Oskavel didn't answer the key check. Replug it and try again.");
  EXPECT_NEAR(k.fetch().retryAt - k.now(), 15, 1);
  k.rig->runFor(0.3);
  EXPECT_EQ(carried(), 3);

  // While the frames stay unreadable, the next attempt starts once the wait is over.
  k.rig->chair.setSilent(false);
  k.skip(15);
  EXPECT_TRUE(k.rig->waitUntil([&] { return k.model.challengesIssued() == 2; }));
  EXPECT_TRUE(k.waitForFetch(FetchKind::done));
}

TEST(ControllerKeyFetch, AnUnknownChairWaitsAnHourAndOtherFailuresLongerEachTime) {
  ControllerKeyServerRig k;  // the chair is not registered: "unknown_chair"
  k.start();
  ASSERT_TRUE(k.waitForFetch(FetchKind::failed));
  EXPECT_EQ(k.controller().keyFetchMessage(), "The key server doesn't know this Oskavel yet.");
  EXPECT_NEAR(k.fetch().retryAt - k.now(), 3600, 1);

  // The second failure in a row waits 60 s, the third 300 s, the fourth and later 900 s.
  for (int i = 0; i < 4; ++i) {
    k.server.queue("v1/challenge", HttpReply::error(503, "maintenance", "Back soon."));
  }
  for (double wait : {60.0, 300.0, 900.0, 900.0}) {
    SCOPED_TRACE(wait);
    size_t asked = k.server.requests().size();
    k.skip(k.fetch().retryAt - k.now() + 0.5);
    ASSERT_TRUE(k.rig->waitUntil(
        [&] { return k.server.requests().size() > asked && k.fetch().kind == FetchKind::failed; }));
    EXPECT_NEAR(k.fetch().retryAt - k.now(), wait, 1);
    EXPECT_EQ(k.controller().keyFetchMessage(), "Back soon.");
  }
}

TEST(ControllerKeyFetch, WithoutAKeyServerTheFetchEndsInAFixedTextAndAsksNoServer) {
  ControllerKeyServerRig k;
  k.registerChair();
  k.rig->defaults.remove("keyServerURL");
  k.client = std::make_unique<KeyServer>(k.rig->defaults, *k.macInfo, *k.network,
                                         KeyServer::defaultTimeout, "");
  k.start();
  ASSERT_TRUE(k.waitForFetch(FetchKind::failed));
  EXPECT_EQ(k.controller().keyFetchMessage(), "The key server is not set up.");
  EXPECT_TRUE(k.server.requests().empty());
}

TEST(ControllerKeyFetch, RetryStartsAfreshFromAFailureButLeavesAFetchUnderWay) {
  ControllerKeyServerRig k;
  k.start();
  ASSERT_TRUE(k.waitForFetch(FetchKind::failed));  // unknown chair: an hour to wait
  k.registerChair();
  k.model.delayReplies(500ms);
  k.controller().retryKeyFetch();
  EXPECT_EQ(k.controller().keyFetchMessage(), std::nullopt);
  ASSERT_TRUE(k.waitForFetch(FetchKind::requestingChallenge));
  k.controller().retryKeyFetch();
  EXPECT_EQ(k.fetch().kind, FetchKind::requestingChallenge);
  EXPECT_TRUE(k.waitForFetch(FetchKind::done));
  EXPECT_EQ(k.model.challengesIssued(), 1);
}

TEST(ControllerKeyFetch, AChallengeForAnotherSerialIsUnusable) {
  ControllerKeyServerRig k;
  k.server.queue("v1/challenge",
                 HttpReply::json(200, R"({"serial":"FFFFFFFF-4E5F6071-8293A4B5",)"
                                      R"("nonce":"00112233445566778899aabbccddeeff",)"
                                      R"("expires":1,"token":"t"})"));
  k.start();
  ASSERT_TRUE(k.waitForFetch(FetchKind::failed));
  EXPECT_EQ(k.controller().keyFetchMessage(), "The key server sent an unusable challenge.");
}

TEST(ControllerKeyFetch, APairNamedForAnotherChairIsRefusedAndThatChairKeepsItsOwn) {
  ControllerKeyServerRig k;
  const std::string other = "FFFFFFFF-4E5F6071-8293A4B5";
  const OskavelKeys othersPair{"00112233445566778899aabbccddeeff",
                               "ffeeddccbbaa99887766554433221100"};
  k.rig->keyStore->save(othersPair, other, true);
  k.registerChair();
  k.model.answerKeysAs(other);
  k.start();
  ASSERT_TRUE(k.waitForFetch(FetchKind::failed));
  EXPECT_EQ(k.controller().keyFetchMessage(), "The key server's keys don't match this Oskavel.");
  EXPECT_EQ(k.model.pairsHandedOut(), 1);
  EXPECT_EQ(k.rig->keyStore->keys(ControllerRig::chairSerial()), std::nullopt);
  EXPECT_EQ(k.rig->keyStore->keys(other), othersPair);
}

TEST(ControllerKeyFetch, AChallengeArrivingAfterANewLinkIsDropped) {
  ControllerKeyServerRig k;
  k.registerChair();
  k.model.delayReplies(1500ms);
  k.start();
  ASSERT_TRUE(k.rig->waitUntil([&] { return k.model.challengesIssued() == 1; }));
  const Bytes stale = *Hex::bytes(k.model.lastNonce());
  k.rig->unplug();
  k.rig->replug();
  k.model.delayReplies(0ms);
  ASSERT_TRUE(k.waitForFetch(FetchKind::done));
  // The first challenge's reply came to a link that no longer asked for it.
  k.rig->runFor(1.5);
  EXPECT_EQ(k.model.challengesIssued(), 2);
  for (const Bytes& request : k.rig->chair.idRequests()) {
    EXPECT_NE(request, stale);
  }
  EXPECT_EQ(k.fetch().kind, FetchKind::done);
}

TEST(ControllerKeyFetch, DemoModeNeverFetches) {
  ControllerKeyServerRig k;
  k.registerChair();
  k.rig->start([&](OskavelControllerOptions& options) {
    options.keyServer = k.client.get();
    options.demo = true;
  });
  k.rig->runFor(1.0);
  EXPECT_TRUE(k.server.requests().empty());
  EXPECT_EQ(k.fetch().kind, FetchKind::idle);
}

}  // namespace
}  // namespace oskavel
