/*
 * Checks how recorded minutes are summed into local calendar days and how days are counted into a
 * streak. The helpers build sessions from minutes with fixed figures, so the expected totals are
 * simple multiples. A minute belongs to the day on which it starts in the given calendar, and a
 * session counts once on each listed day that holds one of its minutes. The harder cases are
 * sessions across midnight, zones away from UTC and a day whose midnight comes twice.
 */
#include "activity/ChairStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "support/common/ScopedEnv.h"

namespace oskavel {
namespace {

// 2025-03-05 00:00:00 UTC.
constexpr double march5 = 1741132800;

// The minute number is the time in seconds divided by 60 and cut to a whole number. With the
// default figures a minute adds 60 s connected, 35 s moving (30 active + 5 game), 10 steps and 7
// m.
ChairMinute minuteAt(double seconds, double active = 30, int64_t steps = 10,
                     std::optional<double> meters = 7.0) {
  ChairMinute m(static_cast<int64_t>(seconds / 60));
  m.connected = 60;
  m.active = active;
  m.game = 5;
  m.steps = steps;
  m.meters = meters;
  return m;
}

// Minutes must be in time order, since the first gives the start and the last, plus 60 s, the end.
// Both are read before the vector is moved away.
ChairSession sessionOf(std::vector<ChairMinute> minutes) {
  ChairSession s;
  s.id = "s";
  s.start = minutes.empty() ? Date{} : minutes.front().start();
  s.end = minutes.empty() ? Date{} : minutes.back().start() + 60;
  s.minutes = std::move(minutes);
  s.estimator = "leg-travel/3";
  return s;
}

// The calendar's own cases are in tests/base/CalendarTest.cpp.
TEST(ChairStatsTest, DayKeyIsTheCalendarsLocalDayOrZeros) {
  struct Case {
    const char* name;
    double seconds;
    int offset;
    const char* key;
  } cases[] = {
      {"00:30 in Berlin while UTC is still on the day before", march5 - 1800, 3600, "2025-03-05"},
      {"the same instant in UTC", march5 - 1800, 0, "2025-03-04"},
      {"an instant no calendar can place", std::nan(""), 0, "0000-00-00"},
  };
  for (const auto& c : cases) {
    auto calendar = Calendar::withOffset(c.offset);
    EXPECT_EQ(ChairStats::dayKey(Date{c.seconds}, *calendar), c.key) << c.name;
  }
}

TEST(ChairStatsTest, DaysListsEveryDayEndingTodayEvenWithoutSessions) {
  auto utc = Calendar::withOffset(0);
  // Seven days back from 5 March, today included, reach 27 February, as February 2025 has 28 days.
  auto days = ChairStats::days({}, 7, Date{march5 + 5000}, *utc);
  ASSERT_EQ(days.size(), 7u);
  EXPECT_EQ(days.front().day, "2025-02-27");
  EXPECT_EQ(days.back().day, "2025-03-05");
  EXPECT_EQ(days.back().date, Date{march5});
  for (const auto& d : days) {
    EXPECT_EQ(d.connected + d.moving + d.game + d.meters, 0);
    EXPECT_EQ(d.steps, 0);
    EXPECT_EQ(d.sessions, 0);
  }
  // A count of zero or less gives an empty list.
  EXPECT_TRUE(ChairStats::days({}, 0, Date{march5}, *utc).empty());
  EXPECT_TRUE(ChairStats::days({}, -3, Date{march5}, *utc).empty());
}

TEST(ChairStatsTest, DaysSplitASessionAcrossMidnightAndCountItOnceADay) {
  auto utc = Calendar::withOffset(0);
  std::vector<ChairMinute> minutes;
  // Twenty minutes in a row, ten on each side of midnight.
  for (double t = march5 - 600; t < march5 + 600; t += 60) {
    minutes.push_back(minuteAt(t));
  }
  minutes.back().meters.reset();  // an empty meters value adds nothing
  // The third session starts before the first listed day and ends after the last, yet has no
  // minute on either of them, so it must not raise their session counts.
  std::vector<ChairSession> sessions{
      sessionOf(minutes), sessionOf({minuteAt(march5 + 7200)}),
      // Before the first listed day and after today.
      sessionOf({minuteAt(march5 - 2 * 86400 - 60), minuteAt(march5 + 86400)})};
  auto days = ChairStats::days(sessions, 2, Date{march5 + 8000}, *utc);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].sessions, 1);
  EXPECT_EQ(days[0].connected, 600);
  // Ten minutes of 35 s each; active and game time both count as moving.
  EXPECT_EQ(days[0].moving, 350);
  EXPECT_EQ(days[0].game, 50);
  EXPECT_EQ(days[0].steps, 100);
  EXPECT_DOUBLE_EQ(days[0].meters, 70);
  EXPECT_EQ(days[1].sessions, 2);
  // Ten minutes of the split session and one of the session two hours after midnight: 11 * 60 =
  // 660.
  EXPECT_EQ(days[1].connected, 660);
  EXPECT_EQ(days[1].steps, 110);
  EXPECT_DOUBLE_EQ(days[1].meters, 70);  // 9 + 1 minutes with metres, one without
}

TEST(ChairStatsTest, DaysUseTheCalendarsMidnightNotUTC) {
  // 23:30 to 00:30 in a zone 5 hours behind UTC lands on two local days.
  auto eastern = Calendar::withOffset(-5 * 3600);
  // Local midnight is 05:00 UTC. The two minutes start at 04:30 and 05:30 UTC, on one and the same
  // UTC day, so days cut at UTC midnight would put them together.
  const double localMidnight = march5 + 5 * 3600;
  auto sessions = std::vector<ChairSession>{
      sessionOf({minuteAt(localMidnight - 1800), minuteAt(localMidnight + 1800)})};
  auto days = ChairStats::days(sessions, 2, Date{localMidnight + 3600}, *eastern);
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].day, "2025-03-04");
  EXPECT_EQ(days[1].day, "2025-03-05");
  EXPECT_EQ(days[0].sessions, 1);
  EXPECT_EQ(days[1].sessions, 1);
}

TEST(ChairStatsTest, AMinuteAfterTheFirstOfTwoMidnightsCountsOnTheNewDay) {
  // Havana turns its clocks back from 01:00 CDT to 00:00 CST on 2026-11-01.
  ScopedEnv zone("TZ", "America/Havana");
  tzset();
  const double firstMidnight = 1793505600;  // 04:00 UTC
  // Ten minutes past the first midnight is 00:10 CDT. The second midnight comes at 05:00 UTC, and
  // a day taken to start there would push this minute back to 31 October.
  auto sessions = std::vector<ChairSession>{sessionOf({minuteAt(firstMidnight + 600)})};
  // 00:00 is ambiguous on this day, and how the C library resolves it can depend on earlier calls,
  // so the result is checked after a call with each setting of the flag.
  for (int isdst : {0, 1}) {
    // Whatever the C library was asked last.
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 10;
    noon.tm_mday = 1;
    noon.tm_isdst = isdst;
    std::mktime(&noon);
    auto days = ChairStats::days(sessions, 2, Date{firstMidnight + 12 * 3600}, Calendar::current());
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[1].day, "2026-11-01");
    EXPECT_EQ(days[1].connected, 60) << "isdst " << isdst;
    EXPECT_EQ(days[0].connected, 0) << "isdst " << isdst;
  }
  tzset();
}

// The count runs back from today and stops at the first day with less than 60 s of moving. An
// unused today is skipped and does not end the streak, so {60, 60, 60, 0} gives 3, while {60, 0,
// 0} gives 0 because yesterday is unused too.
TEST(ChairStatsTest, StreakCountsUsedDaysEndingTodayOrYesterday) {
  auto day = [](double moving) { return ChairDay{"d", Date{}, 0, moving, 0, 0, 0, 0}; };
  struct Case {
    const char* name;
    std::vector<double> moving;  // oldest first, today last
    int streak;
  } cases[] = {
      {"empty", {}, 0},
      {"three used, today not yet", {60, 60, 60, 0}, 3},
      {"gap before today", {60, 0, 60}, 1},
      {"only today, unused", {0}, 0},
      {"only today, used", {60}, 1},
      {"every day used", {60, 61, 3600, 60}, 4},
      {"59 seconds is not used", {60, 59, 60, 60}, 2},
      {"yesterday unused and today unused", {60, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    std::vector<ChairDay> days;
    for (double m : c.moving) {
      days.push_back(day(m));
    }
    EXPECT_EQ(ChairStats::streak(days), c.streak) << c.name;
  }
}

}  // namespace
}  // namespace oskavel
