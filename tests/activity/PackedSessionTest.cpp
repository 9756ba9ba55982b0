// The session log's packed form in memory: every figure comes back bit for bit, and a
// realistic minute takes a few bytes.
#include "activity/PackedSession.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "MinuteWith.h"

namespace oskavel {
namespace {

// The same session, every figure compared by its bits (so a negative zero is not a zero).
void expectSameBits(const ChairSession& got, const ChairSession& want) {
  // Equality alone would let -0.0 pass for 0.0, since the two compare equal; the bit comparison
  // below tells them apart.
  EXPECT_EQ(got, want);
  // Stops the helper before the loop could index past the end of a shorter list.
  ASSERT_EQ(got.minutes.size(), want.minutes.size());
  auto bits = [](double value) { return std::bit_cast<uint64_t>(value); };
  for (size_t i = 0; i < want.minutes.size(); ++i) {
    SCOPED_TRACE(i);
    const ChairMinute& g = got.minutes[i];
    const ChairMinute& w = want.minutes[i];
    EXPECT_EQ(bits(g.connected), bits(w.connected));
    EXPECT_EQ(bits(g.active), bits(w.active));
    EXPECT_EQ(bits(g.game), bits(w.game));
    // Both sides must agree on having metres before either value is dereferenced.
    ASSERT_EQ(g.meters.has_value(), w.meters.has_value());
    if (w.meters) {
      EXPECT_EQ(bits(*g.meters), bits(*w.meters));
    }
  }
}

// Puts the minutes into an otherwise fixed session, so the cases differ in their minutes alone.
// The end carries a quarter of a second, so a packing that kept whole seconds would fail.
ChairSession sessionOf(std::vector<ChairMinute> minutes) {
  ChairSession session;
  session.id = "6f1c2b3a-0d4e-4f5a-8b6c-7d8e9f0a1b2c";
  session.serial = "OSK-4F21A9";
  session.start = Date{1741176005};
  session.end = Date{1741179605.25};
  session.estimator = "leg-travel/3";
  session.seq = 4711;
  session.minutes = std::move(minutes);
  return session;
}

TEST(PackedSessionTest, EveryFigureComesBackBitForBit) {
  constexpr double huge = std::numeric_limits<double>::max();
  constexpr double tiny = std::numeric_limits<double>::denorm_min();
  constexpr int64_t most = std::numeric_limits<int64_t>::max();
  constexpr int64_t least = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* name;
    std::vector<ChairMinute> minutes;
  };
  // The cases aim at the places where a compact form could lose something. 0.1 + 0.2 is not the
  // double nearest to 0.3, so rounding it to a short decimal would change its bits. The step from
  // the largest to the smallest minute number does not fit in an int64_t, so a difference between
  // neighbours must survive wrapping. 9007199254740991 is 2^53 - 1, the top of the range in which
  // doubles hold each whole number exactly.
  const Case cases[] = {
      {"no minutes", {}},
      {"round figures, one minute after another",
       {minuteWith(29019600, 60, 42.3, 12.5, 37, 25.913, 6),
        minuteWith(29019601, 60, 42.3, 0, 0, 25.913, 6),
        minuteWith(29019602, 60, 1.5, 0, 0, {}, 0)}},
      {"figures with no short decimal",
       {minuteWith(29019600, 59.99873412345, 1.0 / 3, M_PI, 2, 0.1 + 0.2, 1),
        minuteWith(29019601, tiny, huge, -huge, 3, -tiny, 2)}},
      {"negative zeros and negative figures",
       {minuteWith(29019600, -0.0, -0.0, -12.5, -3, -0.0, -1),
        minuteWith(29019601, 0.0, -0.0, -12.5, -3, 0.0, -1)}},
      {"metres that come and go",
       {minuteWith(1, 10, 5, 0, 0, {}, 0), minuteWith(2, 10, 5, 0, 1, 0.7, 1),
        minuteWith(3, 10, 5, 0, 0, {}, 1), minuteWith(4, 10, 5, 0, 0, 0.7, 1)}},
      {"minute numbers that jump, go back and reach the ends",
       {minuteWith(5, 1, 1, 1, 1, 1, 1), minuteWith(3, 1, 1, 1, 1, 1, 1),
        minuteWith(most, 1, 1, 1, most, 1, most), minuteWith(least, 1, 1, 1, least, 1, least),
        minuteWith(0, 1, 1, 1, 0, 1, 0)}},
      {"a decimal at the edge of what is exact",
       {minuteWith(7, 9007199254740991.0, 0.000000001, 123456789.123456789, 0, 1e-9, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChairSession session = sessionOf(c.minutes);
    // The accessors are checked as well as unpack, because they answer from the packed form
    // without unpacking the minutes in the test.
    const PackedSession packed(session);
    EXPECT_EQ(packed.id(), session.id);
    EXPECT_EQ(packed.serial(), session.serial);
    EXPECT_EQ(packed.start(), session.start);
    EXPECT_EQ(packed.end(), session.end);
    EXPECT_EQ(packed.seq(), session.seq);
    EXPECT_EQ(packed.minuteCount(), session.minutes.size());
    expectSameBits(packed.unpack(), session);
  }
}

TEST(PackedSessionTest, ALongSessionTakesAFewBytesAMinute) {
  // Three hours as the chair reports them: whole minutes connected, activity and
  // metres with a few decimals, or figures summed from the clock with no short form.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> share(0.2, 0.9);
  for (bool clockFigures : {false, true}) {
    SCOPED_TRACE(clockFigures ? "figures from the clock" : "round figures");
    std::vector<ChairMinute> minutes;
    for (int m = 0; m < 180; ++m) {
      // Shares from 0.2 to 0.9 give 12 to 54 active seconds in the minute.
      const double active = 60 * share(random);
      // One minute in five has no steps, the others 20 to 69, so the packing is not measured on
      // one repeated figure.
      const int64_t steps = m % 5 == 0 ? 0 : 20 + m % 50;
      // Clock figures fall short of 60 s by less than a millisecond and keep their full digits;
      // round ones are exactly 60, with activity cut to tenths. The metres follow the steps, for
      // example 37 * 0.7 + 0.013 = 25.913.
      minutes.push_back(minuteWith(29019600 + m, clockFigures ? 60 - share(random) / 1000 : 60,
                                   clockFigures ? active : std::round(active * 10) / 10,
                                   m % 7 == 0 ? 12.5 : 0, steps, steps * 0.7 + 0.013, 6));
    }
    const ChairSession session = sessionOf(minutes);
    const PackedSession packed(session);
    expectSameBits(packed.unpack(), session);
    // The session's total is spread over its 180 minutes, so its fixed part counts too: the limits
    // amount to 2160 bytes for round figures and 6480 for clock figures.
    const double perMinute = static_cast<double>(packed.memoryBytes()) / 180;
    EXPECT_LT(perMinute, clockFigures ? 36 : 12) << "a ChairMinute takes " << sizeof(ChairMinute);
  }
}

}  // namespace
}  // namespace oskavel
