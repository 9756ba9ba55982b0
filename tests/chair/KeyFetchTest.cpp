/*
 * Checks two pure rules of the key fetch by table: how many seconds to wait after a failure, and
 * which text to show for an error code and message.
 */
#include "chair/KeyFetch.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

TEST(KeyFetch, BackoffGrowsWithFailuresAndAnUnknownChairWaitsAnHour) {
  struct Case {
    int failures;
    std::optional<std::string> error;
    double seconds;
  };
  // The wait climbs through 15, 60, 300 and 900 seconds and then stays, so 7 failures wait as long
  // as 4. The code unknown_chair overrides the count, while rate_limited and offline leave it in
  // charge.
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

TEST(KeyFetch, DescribeGivesTheFixedTextOfKnownCodesAndTheMessageOtherwise) {
  struct Case {
    std::optional<std::string> code;
    std::optional<std::string> message;
    const char* text;
  };
  // A known code's text replaces the message, even when one is given. An unlisted code such as
  // maintenance shows the message, and without a message the general text is used.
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

}  // namespace
}  // namespace oskavel
