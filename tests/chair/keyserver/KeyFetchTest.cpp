/*
 * Tests the steps of a key fetch that need no network: the wait after failures, the text shown for
 * an error, and the two requests built from a challenge. The nonce links the last two. It is
 * checked and decoded first, then sent to the chair in the identity request, and the chair's
 * answer must bring back the same bytes before a request for the keys is made. Each of these steps
 * returns an empty optional when its input is unusable.
 */
#include "chair/keyserver/KeyFetch.h"

#include <gtest/gtest.h>

#include "base/Hex.h"
#include "chair/protocol/AES128.h"
#include "chair/protocol/OskavelParser.h"

namespace oskavel {
namespace {

// The wait goes 15, 60, 300 and 900 seconds for one to four failures and stays at 900 after that;
// zero failures count like one. An unknown chair waits 3600 whatever the count, while other codes
// follow the steps: "rate_limited" after two failures gives 60.
TEST(KeyFetch, BackoffGrowsWithFailuresAndAnUnknownChairWaitsAnHour) {
  struct Case {
    int failures;
    std::optional<std::string> error;
    double seconds;
  };
  const Case cases[] = {
      {0, std::nullopt, 15},      {1, std::nullopt, 15},      {2, std::nullopt, 60},
      {3, std::nullopt, 300},     {4, std::nullopt, 900},     {7, std::nullopt, 900},
      {1, "unknown_chair", 3600}, {5, "unknown_chair", 3600}, {2, "rate_limited", 60},
      {4, "offline", 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.failures << " " << c.error.value_or("-"));
    EXPECT_EQ(KeyFetch::backoff(c.failures, c.error), c.seconds);
  }
}

// A known code wins over the message, so "unknown_chair" with "x" never shows the "x". A code
// without a text of its own shows the message, and with no message either, the general sentence is
// used.
TEST(KeyFetch, DescribeGivesTheFixedTextOfKnownCodesAndTheMessageOtherwise) {
  struct Case {
    std::optional<std::string> code;
    std::optional<std::string> message;
    const char* text;
  };
  const Case cases[] = {
      {"unknown_chair", "x", "The key server doesn't know this Oskavel yet."},
      {"bad_signature", std::nullopt, "The key server's keys don't match this Oskavel."},
      {"challenge_expired", "late", "The request timed out. Try again."},
      {"bad_challenge", "bad", "The request timed out. Try again."},
      {"rate_limited", "slow down", "Too many tries. Wait a minute and try again."},
      {"offline", "The Internet connection appears to be offline.",
       "No internet connection. Oskavel needs it once to get its keys."},
      {"maintenance", "Back at noon.", "Back at noon."},
      {std::nullopt, "Connection refused", "Connection refused"},
      {"maintenance", std::nullopt, "The key server couldn't be reached."},
      {std::nullopt, std::nullopt, "The key server couldn't be reached."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KeyFetch::describe(c.code, c.message), c.text);
  }
}

// Expiry and token are fixed, as the tests only check that they are passed on unchanged.
KeyChallenge challengeWith(std::string nonce, std::string serial = "ABCDEF01-23456789-ABCDEF01") {
  return KeyChallenge{std::move(serial), std::move(nonce), 1766000000, "token"};
}

// 32 digits give 16 bytes. Length alone is not enough: the cases with a space and with a "g" are
// 32 characters long and still refused. The bytes 0a, 21 and 3e are refused wherever they stand,
// here as the second, the fifteenth and the first byte.
TEST(KeyFetch, NonceMustBeThirtyTwoHexDigitsWithoutCommandBytes) {
  struct Case {
    const char* name;
    std::string nonce;
    bool usable;
  };
  const Case cases[] = {
      {"lower case", "00112233445566778899aabbccddeeff", true},
      {"upper case", "00112233445566778899AABBCCDDEEFF", true},
      {"31 digits", "00112233445566778899aabbccddeef", false},
      {"33 digits", "00112233445566778899aabbccddeeff0", false},
      {"with a space", "00112233445566778899aabbccddee f", false},
      {"with dashes", "00112233-44556677-8899aabb-ccddeeff", false},
      {"not hex", "0011223344556677889gaabbccddeeff", false},
      {"holds a line feed byte", "000a2233445566778899aabbccddeeff", false},
      {"holds an exclamation mark", "00112233445566778899aabbccdd21ff", false},
      {"holds >", "3e112233445566778899aabbccddeeff", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = KeyFetch::nonceBytes(challengeWith(c.nonce));
    EXPECT_EQ(bytes.has_value(), c.usable);
    // Both functions must agree on every case; a request built from a refused nonce would put a
    // command byte into what the chair receives.
    EXPECT_EQ(KeyFetch::idRequest(challengeWith(c.nonce)).has_value(), c.usable);
    if (bytes) {
      EXPECT_EQ(*bytes, *Hex::bytes(c.nonce));
    }
  }
}

TEST(KeyFetch, IdRequestCarriesTheNonce) {
  auto request = KeyFetch::idRequest(challengeWith("00112233445566778899AABBCCDDEEFF"));
  ASSERT_TRUE(request.has_value());
  // The challenge is in upper case and the expected bytes come from lower case, so the request
  // must hold the decoded bytes and not the text.
  EXPECT_EQ(*request, OskavelParser::idRequest(*Hex::bytes("00112233445566778899aabbccddeeff")));
}

TEST(KeyFetch, RequestOnlyFromAnAnswerThatFitsTheChallenge) {
  const Bytes key2 = *Hex::bytes("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
  const Bytes nonce = *Hex::bytes("00112233445566778899aabbccddeeff");
  // Serial and nonce differ in case from the chair's answer on purpose. The serial has to match
  // without regard to case, and the nonce is compared as bytes.
  const KeyChallenge challenge =
      challengeWith("00112233445566778899AABBCCDDEEFF", "abcdef01-23456789-abcdef01");
  // Signed the way a chair does it: one 16-byte block, the nonce, encrypted with key2.
  const OskavelID answer{"ABCDEF01-23456789-ABCDEF01", nonce, AES128::ecbEncrypt(key2, nonce)};

  auto request = KeyFetch::request(challenge, answer);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->serial, "abcdef01-23456789-abcdef01");  // as the server wrote it
  // Unlike the serial, the nonce is not copied from the challenge: it comes out in lower case.
  EXPECT_EQ(request->nonce, "00112233445566778899aabbccddeeff");
  EXPECT_EQ(request->expires, challenge.expires);
  EXPECT_EQ(request->token, challenge.token);
  EXPECT_EQ(request->signed_, Hex::string(answer.signedBytes));

  struct Case {
    const char* name;
    OskavelID id;
  };
  Bytes otherRaw = nonce;
  // Flips one bit, so the last byte ff becomes fe: the length is still right and only the
  // comparison can refuse it.
  otherRaw.back() ^= 1;
  // One byte short of the block. No key is passed to request, so the length is what it can judge
  // about a signature.
  Bytes shortSignature(answer.signedBytes.begin(), answer.signedBytes.end() - 1);
  const Case refused[] = {
      {"other bytes", {answer.serial, otherRaw, answer.signedBytes}},
      {"other serial", {"ABCDEF01-23456789-ABCDEF02", nonce, answer.signedBytes}},
      {"signature of 15 bytes", {answer.serial, nonce, shortSignature}},
      {"no signature", {answer.serial, nonce, {}}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(KeyFetch::request(challenge, c.id).has_value());
  }
  // The answer is the good one from above; here the challenge is at fault, with a nonce of 8
  // digits instead of 32.
  EXPECT_FALSE(KeyFetch::request(challengeWith("00112233"), answer).has_value());
}

}  // namespace
}  // namespace oskavel
