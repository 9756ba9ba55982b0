/*
 * Checks that each kind of counted input reaches its own counter of the current day in the log;
 * the counts 1, 2 and 3 differ, so swapped kinds would show.
 */
#include "usage/UsageLogCounter.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

TEST(UsageLogCounterTest, EachPosterCountLandsOnTodaysMatchingCounter) {
  auto log = std::make_shared<UsageLog>(std::nullopt);
  UsageLogCounter counter(log);
  counter.count(CountedInput::scroll);
  counter.count(CountedInput::zoom);
  counter.count(CountedInput::zoom);
  counter.count(CountedInput::click);
  counter.count(CountedInput::click);
  counter.count(CountedInput::click);
  UsageDay today = log->today();
  EXPECT_EQ(today.scrolls, 1);
  EXPECT_EQ(today.zooms, 2);
  EXPECT_EQ(today.clicks, 3);
}

}  // namespace
}  // namespace oskavel
