// The three steps of a key fetch, end to end: the local key server's challenge, the
// emulated chair's signature, and the pair it hands out.
#include <gtest/gtest.h>

#include <future>

#include "base/Hex.h"
#include "chair/keyserver/KeyFetch.h"
#include "chair/keyserver/KeyServer.h"
#include "chair/keyserver/MacInfo.h"
#include "chair/protocol/OskavelParser.h"
#include "platform/NetworkThread.h"
#include "support/chair/ChairEmulator.h"
#include "support/keyserver/KeyServerModel.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

using namespace std::chrono_literals;

// Hex::bytes returns an optional; dereferencing it unchecked is fine for these fixed strings of 32
// hex digits, 16 bytes each.
const Bytes chairKey1 = *Hex::bytes("000102030405060708090a0b0c0d0e0f");
const Bytes chairKey2 = *Hex::bytes("f0e0d0c0b0a090807060504030201000");

// The order of the members matters. The client is built from defaults_, macInfo_ and network_, and
// the model from server_, so each must be declared after what it refers to; destruction then runs
// the other way round, client first.
class KeyFetchFlowTest : public ::testing::Test {
 protected:
  KeyFetchFlowTest() { defaults_.set("keyServerURL", server_.url()); }

  // Turns a call with a completion handler into a blocking one. The promise is shared with the
  // handler, so a completion that arrives after the 20 seconds still finds it alive. The handler
  // may run only once, because a second set_value would throw.
  template <class T, class Call>
  KeyServer::Result<T> await(Call call) {
    auto promise = std::make_shared<std::promise<KeyServer::Result<T>>>();
    auto future = promise->get_future();
    call([promise](KeyServer::Result<T> result) { promise->set_value(std::move(result)); });
    if (future.wait_for(20s) != std::future_status::ready) {
      ADD_FAILURE() << "no completion";
      return KeyServer::Failure{"test", "no completion"};
    }
    return future.get();
  }

  // Only key2 varies: it is the key the chair signs with, so a key2 other than the registered one
  // yields a wrong signature.
  ChairEmulator::Config chairConfig(Bytes key2) const {
    ChairEmulator::Config config;
    config.key1 = chairKey1;
    config.key2 = std::move(key2);
    return config;
  }

  // The chair's answer to the identity request that carries the challenge's nonce.
  std::optional<OskavelID> chairAnswer(ChairEmulator& chair, const KeyChallenge& challenge) {
    auto request = KeyFetch::idRequest(challenge);
    if (!request) {
      ADD_FAILURE() << "unusable nonce " << challenge.nonce;
      return std::nullopt;
    }
    chair.setStreaming(false);
    chair.receive(*request);
    OskavelParser parser;
    // Other events are passed over, and the first identity record is taken as the answer.
    for (const OskavelEvent& event : parser.feed(chair.takeOutput())) {
      if (const OskavelID* id = event.asID()) {
        return *id;
      }
    }
    ADD_FAILURE() << "the chair did not answer";
    return std::nullopt;
  }

  // challenge, signature, keys: the outcome of the last step.
  KeyServer::Result<KeyServerKeys> fetch(ChairEmulator& chair) {
    auto challenge =
        await<KeyChallenge>([&](auto done) { client_.challenge(chair.config().serial, done); });
    // Index 0 is the value and index 1 the failure. The failure is taken out and wrapped again,
    // because the results of the two steps are different variant types.
    if (challenge.index() != 0) {
      return std::get<KeyServer::Failure>(challenge);
    }
    auto answer = chairAnswer(chair, std::get<KeyChallenge>(challenge));
    if (!answer) {
      return KeyServer::Failure{"test", "no answer"};
    }
    // Gives nothing if the chair's serial, nonce or signature doesn't fit, so such an answer never
    // reaches the server.
    auto request = KeyFetch::request(std::get<KeyChallenge>(challenge), *answer);
    if (!request) {
      ADD_FAILURE() << "the answer does not fit the challenge";
      return KeyServer::Failure{"test", "no request"};
    }
    return await<KeyServerKeys>([&](auto done) { client_.keys(*request, done); });
  }

  MemoryDefaults defaults_;
  MacInfo macInfo_{defaults_};
  LocalKeyServer server_;
  KeyServerModel model_{server_};
  NetworkThread network_;
  KeyServer client_{defaults_, macInfo_, network_};
};

TEST_F(KeyFetchFlowTest, AChairThatSignsTheChallengeGetsItsPair) {
  ChairEmulator chair(chairConfig(chairKey2));
  model_.add({chair.config().serial, chairKey1, chairKey2});
  auto result = fetch(chair);
  // The streamed text is evaluated only when the check fails, so std::get finds a Failure there.
  // The same holds for front() on the problem list further down.
  ASSERT_EQ(result.index(), 0u) << std::get<KeyServer::Failure>(result).message;
  const auto& keys = std::get<KeyServerKeys>(result);
  EXPECT_EQ(keys.keys().k1(), chairKey1);
  EXPECT_EQ(keys.keys().k2(), chairKey2);
  EXPECT_EQ(model_.pairsHandedOut(), 1);
  EXPECT_TRUE(server_.problems().empty()) << server_.problems().front();
}

// The first two cases end with a code. In the third the signature is right, but the reply names
// another serial; the fetch still has to fail, now without a code and with the same text as for a
// bad signature.
TEST_F(KeyFetchFlowTest, TheServerRefusesWhatItCannotVouchFor) {
  struct Case {
    const char* name;
    bool registered;
    Bytes signingKey;
    // The serial the model writes into its keys reply instead of the chair's own.
    std::optional<std::string> answerAs;
    std::optional<std::string> code;
    const char* description;
  };
  const Case cases[] = {
      {"unknown chair", false, chairKey2, std::nullopt, "unknown_chair",
       "The key server doesn't know this Oskavel yet."},
      {"signed with another key", true, chairKey1, std::nullopt, "bad_signature",
       "The key server's keys don't match this Oskavel."},
      {"pair for another serial", true, chairKey2, "FFFFFFFF-23456789-ABCDEF01", std::nullopt,
       "The key server's keys don't match this Oskavel."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case, because the chairs share one serial: a registration left from
    // another case would make the unknown chair known.
    LocalKeyServer server;
    KeyServerModel model(server);
    // The client already exists at this point, so this works only because it looks up the address
    // when it sends a request.
    defaults_.set("keyServerURL", server.url());
    ChairEmulator chair(chairConfig(c.signingKey));
    if (c.registered) {
      model.add({chair.config().serial, chairKey1, chairKey2});
    }
    model.answerKeysAs(c.answerAs);
    auto result = fetch(chair);
    ASSERT_EQ(result.index(), 1u);
    const auto& failure = std::get<KeyServer::Failure>(result);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.description(), c.description);
  }
}

}  // namespace
}  // namespace oskavel
