/*
 * Holds the log's own encoder to the output of SyncWire's general one, byte for byte, and to the
 * same refusals. One sample log gathers the awkward numbers and texts; the first test encodes it
 * both ways and decodes it again, and the second spoils one value at a time and expects nothing
 * from either encoder. A change to the written format therefore has to be made in both encoders.
 */
#include "activity/SessionLogEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MinuteWith.h"
#include "activity/SessionLog.h"
#include "activity/SyncWire.h"

namespace oskavel {
namespace {

// The JSON library's encoding of the same records through a whole tree: what every
// file written so far holds, byte for byte.
std::optional<std::string> treeEncoded(const SessionLog::Stored& stored) {
  return SyncWire::encode(stored);
}

SessionLog::Stored variedLog() {
  SessionLog::Stored stored;
  ChairSession plain;
  plain.id = "0b5e8c7a-2f4d-4c1e-9a3b-000000000001";
  plain.serial = "OSK-4F21A9";
  plain.start = Date{1700000000};
  plain.end = Date{1700000123.456};
  plain.estimator = "leg-travel/3";
  plain.seq = 1;
  // The figures cover the forms a number can take in text: many digits, small and large exponents,
  // 5e-324 as the smallest positive double, both ends of int64_t, and a negative zero. Metres are
  // missing in one minute and zero in another, which must stay distinct.
  plain.minutes = {
      minuteWith(28333333, 60, 0.1 + 0.2, 12.5, 0, std::nullopt, 0),
      minuteWith(28333334, 59.99999999999999, 1e-5, 0, 90, 63.013, 6),
      minuteWith(-3, 1.5e17, 123456789012345680.0, 5e-324, -7, -0.0, 9223372036854775807),
      minuteWith(std::numeric_limits<int64_t>::min(), 0, 0, 0, 0, 0.0, 1),
  };
  ChairSession odd;  // no serial, no minutes, texts that need escapes
  odd.id = "quote \" backslash \\ tab \t nul-ish \x01 end";
  odd.start = Date{-1.25};
  odd.end = Date{2.5e-7};
  odd.estimator = "Schritte \xC3\xA4 \xF0\x9F\xAA\x91 \x7F";
  odd.seq = 2;
  ChairSession empty;
  empty.seq = 0;
  stored.sessions = {plain, odd, empty};
  stored.seq = 41;
  return stored;
}

TEST(SessionLogEncoderTest, WritesTheBytesTheTreeEncoderWrites) {
  // The default log checks the empty session list as well, where a hand-written encoder could
  // misplace a comma or bracket.
  const SessionLog::Stored logs[] = {variedLog(), SessionLog::Stored{}};
  for (const auto& stored : logs) {
    const auto expected = treeEncoded(stored);
    ASSERT_TRUE(expected);
    EXPECT_EQ(SessionLogEncoder::encode(stored.sessions, stored.seq), expected);
    EXPECT_EQ(SessionLog::decode(*expected), stored) << "and it reads back";
  }
}

TEST(SessionLogEncoderTest, RefusesWhatJSONCannotHold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the two bad values are
    // passed in as arguments.
    void (*spoil)(SessionLog::Stored&, double nan, double inf);
  } cases[] = {
      {"NaN seconds", [](auto& s, double n, double) { s.sessions[0].minutes[0].active = n; }},
      {"infinite metres", [](auto& s, double, double i) { s.sessions[0].minutes[1].meters = -i; }},
      {"infinite end", [](auto& s, double, double i) { s.sessions[1].end = Date{i}; }},
      {"not UTF-8", [](auto& s, double, double) { s.sessions[1].estimator = "bad \xC3"; }},
      {"serial not UTF-8", [](auto& s, double, double) { s.sessions[0].serial = "\xFF"; }},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so one spoiled value alone must be enough to refuse the
    // whole log.
    auto stored = variedLog();
    c.spoil(stored, nan, inf);
    EXPECT_EQ(treeEncoded(stored), std::nullopt) << c.what;
    EXPECT_EQ(SessionLogEncoder::encode(stored.sessions, stored.seq), std::nullopt) << c.what;
  }
}

}  // namespace
}  // namespace oskavel
