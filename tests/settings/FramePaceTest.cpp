// The live view's timer waits in whole milliseconds for 60 frames a second.
#include "settings/FramePace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace oskavel {
namespace {

constexpr double period = 1.0 / 60;

// The frame period a time falls in (a microsecond's rounding counts as the next).
long long periodOf(double seconds) {
  return std::llround(std::floor(seconds / period + 1e-6));
}

// A timer that fires `late` seconds after each wait it was given (none: on time);
// over ten seconds from a start that is not on a whole millisecond, each firing falls
// in a period of its own, and on time there is one in every period.
TEST(FramePace, AtMostOneFrameInEachSixtiethOfASecond) {
  struct Case {
    const char* name;
    double late;
    int lowest;  // the fewest frames in the ten seconds
  };
  const Case cases[] = {{"on time", 0, 600},
                        {"a little late", 0.0021, 600},
                        {"late by more than a period", 0.023, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double origin = 100.0003;
    FramePace pace(60);
    pace.start(origin);
    double now = origin;
    long long previous = 0;
    int frames = 0;
    while (true) {
      const int wait = pace.millisecondsToNext(now);
      ASSERT_GE(wait, 1);
      ASSERT_LE(wait, 17);
      now += wait / 1000.0 + c.late;
      if (now - origin > 10 + period / 2) {  // the frame due at ten seconds counts
        break;
      }
      const long long in = periodOf(now - origin);
      EXPECT_GT(in, previous) << "a second frame in one period";
      previous = in;
      ++frames;
    }
    EXPECT_GE(frames, c.lowest);
    EXPECT_LE(frames, 600);
  }
}

// A start again counts the periods from the new start.
TEST(FramePace, AStartCountsFromItself) {
  FramePace pace(60);
  pace.start(5);
  EXPECT_EQ(pace.millisecondsToNext(5), 17);
  EXPECT_EQ(pace.millisecondsToNext(5.5), 17);
  pace.start(7.25);
  EXPECT_EQ(pace.millisecondsToNext(7.25), 17);
  EXPECT_EQ(pace.millisecondsToNext(7.25 + 0.017), 17) << "to the second period's end";
}

}  // namespace
}  // namespace oskavel
