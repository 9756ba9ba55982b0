/*
 * Checks how KeyServerReply turns the raw outcome of a request (offline flag, HTTP status, body
 * and transport text) into either the record asked for or a Failure. The checks have a fixed
 * order. Being offline comes first, then a missing response, then an error body, and only what
 * passes these is decoded as the record. The record type is the template argument of interpret, so
 * the same body rules are tried with several types.
 */
#include "chair/keyserver/KeyServerReply.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

using Failure = KeyServer::Failure;

TEST(KeyServerReply, OfflineWinsOverEverythingElse) {
  // Status 200 and a valid body are given as well, so the result would be a proper ActivityReply
  // if the offline flag were not looked at first.
  KeyServerReply reply{true, 200, R"({"stored":1})", "The network session was lost."};
  auto result = reply.interpret<ActivityReply>();
  ASSERT_EQ(result.index(), 1u);
  EXPECT_EQ(std::get<Failure>(result), (Failure{"offline", "The network session was lost."}));
  EXPECT_EQ(std::get<Failure>(result).description(),
            "No internet connection. Oskavel needs it once to get its keys.");
}

TEST(KeyServerReply, WithoutAResponseTheTransportTextOrTheFixedOneIsGiven) {
  KeyServerReply refused{false, std::nullopt, "", "Connection refused"};
  EXPECT_EQ(std::get<Failure>(refused.interpret<KeyChallenge>()),
            (Failure{std::nullopt, "Connection refused"}));
  // Nothing set at all: no status and no text, which leaves the general sentence.
  KeyServerReply nothing;
  EXPECT_EQ(std::get<Failure>(nothing.interpret<KeyChallenge>()).description(),
            "The key server couldn't be reached.");
}

// Decoding is all or nothing: a missing, null or wrongly typed field gives a Failure and no
// half-filled record. Its message names the HTTP status, because the body has no usable text.
TEST(KeyServerReply, RecordsDecodeOnlyWhenEveryFieldIsThereAndOfItsKind) {
  struct Case {
    const char* name;
    const char* body;
    bool decodes;
  };
  const Case cases[] = {
      {"all fields", R"({"serial":"S","key1":"a","key2":"b"})", true},
      {"extra fields are ignored", R"({"serial":"S","key1":"a","key2":"b","x":1})", true},
      {"missing key2", R"({"serial":"S","key1":"a"})", false},
      {"number for a text", R"({"serial":5,"key1":"a","key2":"b"})", false},
      {"null for a text", R"({"serial":null,"key1":"a","key2":"b"})", false},
      {"an array", R"([1,2])", false},
      {"not JSON", "serial=S", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyServerReply reply{false, 200, c.body, std::nullopt};
    auto result = reply.interpret<KeyServerKeys>();
    EXPECT_EQ(result.index() == 0, c.decodes);
    if (!c.decodes) {
      EXPECT_EQ(std::get<Failure>(result).message,
                "Unexpected reply from the key server (HTTP 200).");
    }
  }
}

// "stored" must be a whole number in the signed 64-bit range. 3.0 is accepted as 3 and 2.5 is not;
// 9223372036854775808 is one past the maximum and must not wrap to a negative count. For the
// optional fields null means absent, but a wrong type such as "yes" for "remind" makes the whole
// reply fail.
TEST(KeyServerReply, ActivityReplyNeedsStoredAndReadsTheOptionalFields) {
  struct Case {
    const char* body;
    // Empty when the body must not decode.
    std::optional<ActivityReply> reply;
  };
  const Case cases[] = {
      {R"({"stored":3})", ActivityReply{3, std::nullopt, std::nullopt, std::nullopt}},
      {R"({"stored":3.0,"score":1})", ActivityReply{3, 1.0, std::nullopt, std::nullopt}},
      {R"({"stored":1,"score":0.4,"remind":false,"model":"m"})", ActivityReply{1, 0.4, false, "m"}},
      {R"({"stored":1,"score":null})", ActivityReply{1, std::nullopt, std::nullopt, std::nullopt}},
      {R"({"score":0.4})", std::nullopt},
      {R"({"stored":2.5})", std::nullopt},
      {R"({"stored":9223372036854775808})", std::nullopt},  // past 64 signed bits
      {R"({"stored":18446744073709551615})", std::nullopt},
      {R"({"stored":1,"remind":"yes"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto result = KeyServerReply{false, 200, c.body, std::nullopt}.interpret<ActivityReply>();
    if (c.reply) {
      // Has to stop the test on a mismatch, since std::get throws when the variant holds the
      // Failure.
      ASSERT_EQ(result.index(), 0u);
      EXPECT_EQ(std::get<ActivityReply>(result), *c.reply);
    } else {
      EXPECT_EQ(result.index(), 1u);
    }
  }
}

// The body decides and not the status: even with 200 an "error" field makes the reply a Failure.
// Its message "m" also takes precedence over the transport text "x".
TEST(KeyServerReply, ARefusalBodyGivesItsCodeWhateverTheStatus) {
  for (int status : {200, 400, 401, 403, 429, 500}) {
    SCOPED_TRACE(status);
    KeyServerReply reply{false, status, R"({"error":"rate_limited","message":"m"})", "x"};
    EXPECT_EQ(std::get<Failure>(reply.interpret<KeyChallenge>()), (Failure{"rate_limited", "m"}));
  }
}

}  // namespace
}  // namespace oskavel
