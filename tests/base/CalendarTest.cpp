#include "base/Calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "support/common/ScopedEnv.h"

namespace oskavel {
namespace {

// 2025-03-05 00:00:00 UTC.
constexpr double march5 = 1741132800;

TEST(Calendar, DayOfFollowsTheFixedOffset) {
  struct Case {
    const char* name;
    double seconds;
    int offset;
    const char* day;
  } cases[] = {
      {"plain day in UTC", march5 + 3600, 0, "2025-03-05"},
      {"last minute of the year, UTC", march5 - 63 * 86400 - 60, 0, "2024-12-31"},
      {"UTC midnight is the new day", 1704412800, 0, "2024-01-05"},
      {"a second before UTC midnight", 1710111600 + 3599, 0, "2024-03-10"},
      {"00:30 in Berlin while UTC is still on the day before", march5 - 1800, 3600, "2025-03-05"},
      {"UTC midnight seen from New York is the evening before", march5, -5 * 3600, "2025-03-04"},
      {"UTC 11:00 seen from Kiritimati (+14) is the next day", march5 + 11 * 3600, 14 * 3600,
       "2025-03-06"},
      {"05:00 on New Year's Day seen from Honolulu is the old year", 1704085200, -10 * 3600,
       "2023-12-31"},
      {"31 December 23:59 local in Tokyo, 14:59 UTC", 1735657140, 9 * 3600, "2024-12-31"},
      {"31 December 23:59 local in Honolulu, next UTC day", 1735725540, -10 * 3600, "2024-12-31"},
      {"a leap day", 1709164800 + 43200, 0, "2024-02-29"},
      {"before 1970", -86400 * 365.0, 0, "1969-01-01"},
      {"half a second before 1970", -0.5, 0, "1969-12-31"},
  };
  for (const auto& c : cases) {
    auto calendar = Calendar::withOffset(c.offset);
    auto day = calendar->dayOf(Date{c.seconds});
    ASSERT_TRUE(day) << c.name;
    EXPECT_EQ(day->text(), c.day) << c.name;
  }
}

TEST(Calendar, InstantsBeyondTheCLibrarysReachHaveNoDay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  auto utc = Calendar::withOffset(0);
  for (double seconds : {nan, infinity, -infinity, 2e14, -2e14}) {
    EXPECT_FALSE(utc->dayOf(Date{seconds})) << seconds;
    EXPECT_FALSE(Calendar::current().dayOf(Date{seconds})) << seconds;
    EXPECT_FALSE(utc->startOfDay(Date{seconds})) << seconds;
    EXPECT_FALSE(utc->adding(1, Date{seconds})) << seconds;
  }
}

TEST(Calendar, FixedOffsetDaysStartAtLocalMidnightAndAddWholeDays) {
  auto eastern = Calendar::withOffset(-5 * 3600);
  const Date localMidnight{march5 + 5 * 3600};
  EXPECT_EQ(eastern->startOf({2025, 3, 5}), localMidnight);
  EXPECT_EQ(eastern->startOfDay(localMidnight + 86399), localMidnight);
  EXPECT_EQ(eastern->startOfDay(localMidnight - 1), localMidnight - 86400);
  EXPECT_EQ(eastern->adding(1, localMidnight + 600), localMidnight + 86400 + 600);
  EXPECT_EQ(eastern->adding(-31, localMidnight), eastern->startOf({2025, 2, 2}));
}

TEST(Calendar, TheSystemZoneFollowsDaylightSavingTime) {
  // The local calendar reads the process's zone; Berlin changes to summer time on
  // 2025-03-30 at 01:00 UTC.
  {
    ScopedEnv zone("TZ", "Europe/Berlin");
    tzset();
    const Calendar& local = Calendar::current();
    EXPECT_EQ(local.dayOf(Date{1743289200 + 22 * 3600 + 59 * 60})->text(), "2025-03-30");
    EXPECT_EQ(local.dayOf(Date{1743372000 - 60})->text(), "2025-03-30");  // 23:59 CEST
    EXPECT_EQ(local.dayOf(Date{1743372000})->text(), "2025-03-31");       // 00:00 CEST
    // That day is 23 hours long.
    auto start = local.startOf({2025, 3, 30});
    auto next = local.startOf({2025, 3, 31});
    ASSERT_TRUE(start && next);
    EXPECT_DOUBLE_EQ(*next - *start, 23 * 3600);
    EXPECT_DOUBLE_EQ(local.adding(1, *start).value().secondsSince1970, next->secondsSince1970);
  }
  tzset();  // the process's own zone again
}

// mktime with the zone left to decide keeps the offset of its last answer as the
// guess for the next; these calls leave it on either side of a change.
void stirTheCLibrary(int year, int month, int day, int isdst) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_min = 30;
  local.tm_isdst = isdst;
  std::mktime(&local);
}

// Days around clock changes in real zones (tzdata, through TZ): each starts at the
// earliest instant whose local date is that day, whatever was asked before.
TEST(Calendar, ADayStartsAtItsEarliestLocalInstantOnEveryCall) {
  struct Case {
    const char* name;
    const char* zone;
    CivilDay day;
    double start;   // seconds since 1970
    double length;  // seconds until the next day starts
  } cases[] = {
      // Clocks go back from 01:00 CDT to 00:00 CST: midnight happens twice.
      {"Havana, midnight twice", "America/Havana", {2026, 11, 1}, 1793505600, 25 * 3600},
      // Clocks go forward from 24:00 to 01:00: there is no midnight.
      {"Santiago, midnight skipped", "America/Santiago", {2026, 9, 6}, 1788667200, 23 * 3600},
      {"Beirut, midnight skipped", "Asia/Beirut", {2024, 3, 31}, 1711836000, 23 * 3600},
      // Clocks go back from 24:00 to 23:00: the hour before is the old day's.
      {"Santiago, the day after an hour repeated before midnight",
       "America/Santiago",
       {2026, 4, 5},
       1775361600,
       24 * 3600},
      {"Santiago, the day with that hour twice",
       "America/Santiago",
       {2026, 4, 4},
       1775361600 - 25 * 3600,
       25 * 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv zone("TZ", c.zone);
    tzset();
    const Calendar& local = Calendar::current();
    for (int isdst : {0, 1}) {
      stirTheCLibrary(c.day.year, c.day.month, c.day.day, isdst);
      EXPECT_EQ(local.startOf(c.day), Date{c.start}) << "isdst " << isdst;
      EXPECT_EQ(local.startOf(c.day.adding(1)), Date{c.start + c.length}) << "isdst " << isdst;
    }
    EXPECT_EQ(local.dayOf(Date{c.start})->text(), c.day.text());
    EXPECT_EQ(local.dayOf(Date{c.start - 1})->text(), c.day.adding(-1).text());
    EXPECT_EQ(local.startOfDay(Date{c.start + c.length - 1}), Date{c.start});
  }
  tzset();
}

TEST(Calendar, AMinuteAfterTheFirstOfTwoMidnightsIsOnTheNewDay) {
  ScopedEnv zone("TZ", "America/Havana");
  tzset();
  const Calendar& local = Calendar::current();
  const Date tenPastMidnightCDT{1793505600 + 600};  // 2026-11-01 00:10 CDT, 04:10 UTC
  for (int isdst : {0, 1}) {
    stirTheCLibrary(2026, 11, 1, isdst);
    EXPECT_EQ(local.dayOf(tenPastMidnightCDT)->text(), "2026-11-01");
    EXPECT_EQ(local.startOfDay(tenPastMidnightCDT), Date{1793505600});
    // A day later at the same local time: 00:10 CST, one hour longer.
    EXPECT_EQ(local.adding(1, tenPastMidnightCDT), tenPastMidnightCDT + 25 * 3600);
  }
  tzset();
}

}  // namespace
}  // namespace oskavel
