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

}  // namespace
}  // namespace oskavel
