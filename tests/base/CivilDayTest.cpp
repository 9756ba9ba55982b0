/*
 * Checks calendar dates against a plain count of days: adding days to a date, converting to and
 * from days since 1970, and the text form. Tables of known dates drive the first two, with leap
 * years and negative counts among them.
 */
#include "base/CivilDay.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

TEST(CivilDay, AddingCarriesIntoMonthsAndYearsOfTheGregorianCalendar) {
  struct Case {
    CivilDay day;
    int64_t days;
    CivilDay expected;
  };
  // 1900 has no 29 February but 2000 has one, as only centuries divisible by 400 are leap years.
  // Going back 60 days from 2024-03-10 takes 10 to 29 February, 29 to 31 January and 21 to 10
  // January.
  const Case cases[] = {
      {{2024, 2, 28}, 1, {2024, 2, 29}},          {{2024, 2, 29}, 1, {2024, 3, 1}},
      {{2023, 2, 28}, 1, {2023, 3, 1}},           {{2023, 12, 31}, 1, {2024, 1, 1}},
      {{2024, 3, 1}, -1, {2024, 2, 29}},          {{2024, 3, 10}, 0, {2024, 3, 10}},
      {{2024, 3, 10}, -60, {2024, 1, 10}},        {{1900, 2, 28}, 1, {1900, 3, 1}},
      {{2000, 2, 28}, 1, {2000, 2, 29}},          {{1970, 1, 1}, -1, {1969, 12, 31}},
      {{2025, 3, 5}, 3'000'000, {10238, 11, 24}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.day.adding(c.days), c.expected) << c.day.text() << " + " << c.days;
  }
}

TEST(CivilDay, DaysSince1970CountBothWays) {
  struct Case {
    CivilDay day;
    int64_t days;
  };
  // 2000-03-01 is 30 * 365 days, 7 leap days and the 60 days of January and February: 11017.
  const Case cases[] = {
      {{1970, 1, 1}, 0},     {{1970, 1, 2}, 1},    {{1969, 12, 31}, -1},     {{2025, 3, 5}, 20152},
      {{2000, 3, 1}, 11017}, {{1, 1, 1}, -719162}, {{1600, 2, 29}, -135081},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.day.daysSince1970(), c.days) << c.day.text();
    EXPECT_EQ(CivilDay::fromDaysSince1970(c.days), c.day) << c.days;
  }
}

TEST(CivilDay, TextIsTheDayKey) {
  EXPECT_EQ((CivilDay{2025, 3, 5}).text(), "2025-03-05");
  EXPECT_EQ((CivilDay{812, 12, 31}).text(), "0812-12-31");
  EXPECT_EQ(CivilDay{}.text(), "0000-00-00");
}

}  // namespace
}  // namespace oskavel
