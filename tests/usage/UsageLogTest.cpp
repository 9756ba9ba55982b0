/*
 * Checks the usage log's rules by recording events at chosen times and reading back its state.
 * Most tests use a log without a file and a UTC calendar, so day keys depend only on the times
 * passed in. They cover day arithmetic, the counters and the history kept beside them, network
 * sightings, streaks, reminders, and the queue of days waiting for upload. The queue tests depend
 * on call order: days are recorded, listed as pending, then acknowledged or discarded.
 */
#include "usage/UsageLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/DataFile.h"
#include "support/common/TempDir.h"
#include "usage/UsageFile.h"

namespace oskavel {
namespace {

using namespace std::chrono;
using Date = UsageLog::Date;

// Noon by default, so steps of 24 hours land in the middle of the neighbouring days.
Date at(int y, unsigned m, unsigned d, int hour = 12) {
  return Date(sys_days(year_month_day{year{y}, month{m}, day{d}})) + hours(hour);
}

std::shared_ptr<const Calendar> utc() {
  return Calendar::withOffset(0);
}

// No path is given, so each test starts empty and leaves no file.
struct Log {
  UsageLog log{std::nullopt, utc()};
};

// Less than two weeks after a 29 February, so counting back over a month crosses the leap day.
const Date today = at(2024, 3, 10);

// The offset is added before the day is taken: 11:00 UTC at +14 hours is 01:00 on the next day,
// and 05:00 on 1 January at -10 hours is 19:00 on 31 December.
TEST(UsageLogTest, DayKeysFollowTheLogsTimeZone) {
  struct Case {
    seconds offset;
    Date date;
    const char* key;
  };
  const Case cases[] = {
      {seconds(0), at(2024, 3, 10, 23), "2024-03-10"},
      {hours(14), at(2024, 3, 10, 11), "2024-03-11"},
      {hours(-10), at(2024, 1, 1, 5), "2023-12-31"},
      {hours(0), at(2024, 1, 5, 0), "2024-01-05"},
  };
  for (const Case& c : cases) {
    UsageLog log(std::nullopt, Calendar::withOffset(static_cast<int>(c.offset.count())));
    EXPECT_EQ(log.dayString(c.date), c.key);
  }
}

// Sixty days back from 10 March is 10 to 29 February, 29 more to 31 January and 21 more to 10
// January. Text that isn't a real date in the padded form comes back unchanged; 30 February is not
// moved on to March.
TEST(UsageLogTest, AddMovesByWholeGregorianDays) {
  struct Case {
    const char* day;
    int64_t n;
    const char* expected;
  };
  const Case cases[] = {
      {"2024-02-28", 1, "2024-02-29"},   {"2024-02-29", 1, "2024-03-01"},
      {"2023-02-28", 1, "2023-03-01"},   {"2023-12-31", 1, "2024-01-01"},
      {"2024-03-01", -1, "2024-02-29"},  {"2024-03-10", 0, "2024-03-10"},
      {"2024-03-10", -60, "2024-01-10"}, {"not a date", 1, "not a date"},
      {"2024-02-30", 1, "2024-02-30"},   {"2024-13-01", 1, "2024-13-01"},
      {"2024-3-10", 1, "2024-3-10"},     {"", -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsageLog::add(c.day, c.n), c.expected) << c.day << " + " << c.n;
  }
}

// A day counts as used from 60 active seconds on. Its main network is the one with the most
// seconds, and there is none while the list is empty.
TEST(UsageLogTest, NewDayRecordIsEmpty) {
  UsageDay day("2024-03-10");
  EXPECT_EQ(day.scrolls + day.zooms + day.clicks + day.sessions, 0);
  EXPECT_TRUE(day.launches.empty() && day.serials.empty() && day.networkSeconds.empty());
  EXPECT_FALSE(day.crashed);
  EXPECT_FALSE(day.used());
  EXPECT_FALSE(day.mainNetwork());
  day.activeSeconds = 59.9;
  EXPECT_FALSE(day.used());
  day.activeSeconds = 60;
  EXPECT_TRUE(day.used());
  day.networkSeconds = {{"a", 10}, {"b", 30}, {"c", 20}};
  EXPECT_EQ(day.mainNetwork(), "b");
}

TEST(UsageLogTest, AddTimeRecordsSecondsAndSerialsWithinTheirRules) {
  Log f;
  // Nothing but zeros must not create a day, even with a serial.
  f.log.addTime(0, 0, 0, "abc", today);
  EXPECT_TRUE(f.log.stored().days.empty());
  // The time of "demo" is counted, but it is not kept as a serial.
  f.log.addTime(1, 0, 0, "demo", today);
  f.log.addTime(0, 30, 0, "ab12", today);
  // Serials are stored in upper case, so this is the same one as "ab12" above and is kept once.
  f.log.addTime(0, 0, 12, "AB12", today);
  // The NaN is left out, while the connected second beside it still counts.
  f.log.addTime(1, std::nan(""), 0, std::nullopt, today);
  for (int i = 0; i < 9; ++i) {
    f.log.addTime(1, 0, 0, "S" + std::to_string(i), today);
  }
  UsageDay day = f.log.today(today);
  // One second from "demo", one from the call with the NaN and nine from the loop.
  EXPECT_EQ(day.connectedSeconds, 11);
  EXPECT_EQ(day.activeSeconds, 30);
  // Eight serials at most, the first ones staying: AB12 and S0 to S6 fill the list, and S7 and S8
  // are left out.
  EXPECT_EQ(day.serials,
            (std::vector<std::string>{"AB12", "S0", "S1", "S2", "S3", "S4", "S5", "S6"}));
  // The history holds minutes: 30 and 12 seconds are 0.5 and 0.2.
  EXPECT_EQ(f.log.history(1, today)[0].h, (UsageHistory{0.5, 0.2, 0}));
}

// The first count creates the day, and the history already shows it without a save.
TEST(UsageLogTest, CountsCreateTheDayAndKeepTheHistoryInStep) {
  Log f;
  f.log.count(UsageLog::Count::scroll, today);
  EXPECT_EQ(f.log.today(today).scrolls, 1);
  EXPECT_EQ(f.log.history(1, today)[0].h, (UsageHistory{0, 0, 1}));
  f.log.count(UsageLog::Count::zoom, today);
  f.log.count(UsageLog::Count::click, today);
  f.log.count(UsageLog::Count::click, today);
  f.log.sessionStarted(today);
  f.log.reminderOpened(today);
  UsageDay day = f.log.today(today);
  EXPECT_EQ(day.zooms, 1);
  EXPECT_EQ(day.clicks, 2);
  EXPECT_EQ(day.sessions, 1);
  EXPECT_EQ(day.remindersOpened, 1);
}

TEST(UsageLogTest, LaunchesCountByEntryAndACrashStays) {
  Log f;
  f.log.launched("manual", true, today);
  // A later launch without a crash must not clear the mark set by the first one.
  f.log.launched("manual", false, today);
  f.log.launched("login", false, today);
  UsageDay day = f.log.today(today);
  EXPECT_EQ(day.launches, (std::map<std::string, int64_t>{{"login", 1}, {"manual", 2}}));
  EXPECT_TRUE(day.crashed);
}

// Four threads add 500 scrolls each while this one saves, so counting and saving must not disturb
// each other; a lost update would leave the total below 2000.
TEST(UsageLogTest, CountsFromSeveralThreadsAreAllKeptWhileSaving) {
  TempDir dir;
  UsageLog log(dir.path() / "usage.json", utc());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&log] {
      for (int i = 0; i < 500; ++i) {
        log.count(UsageLog::Count::scroll, today);
      }
    });
  }
  for (int i = 0; i < 20; ++i) {
    log.save();
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Earlier saves may have caught a partial total. This one runs after the joins and writes the
  // final state.
  log.save();
  EXPECT_EQ(log.today(today).scrolls, 2000);
  UsageLog reloaded(dir.path() / "usage.json", utc());
  EXPECT_EQ(reloaded.today(today).scrolls, 2000);
  EXPECT_EQ(reloaded.history(1, today)[0].h.scrolls, 2000);
}

// The known networks have two days each and the new one only a single day. If the fewest days
// alone decided, the new one would be dropped at once and could never collect a second day.
TEST(UsageLogTest, ANewNetworkIsLearnedWhenTheListIsFull) {
  Log f;
  for (size_t i = 0; i < UsageLog::maxSightings; ++i) {
    const std::string name = "old-" + std::to_string(i);
    f.log.seeNetwork(name, 10, false, today - hours(48));
    f.log.seeNetwork(name, 10, false, today - hours(24));
  }
  f.log.seeNetwork("new", 10, false, today);
  const auto sightings = f.log.sightings();
  EXPECT_EQ(sightings.size(), UsageLog::maxSightings);
  EXPECT_EQ(sightings.count("new"), 1u);
  f.log.seeNetwork("new", 10, false, today + hours(24));
  EXPECT_EQ(f.log.sightings().at("new").daysSeen, 2);
}

TEST(UsageLogTest, NetworkSightingsCountDaysAndChairDays) {
  Log f;
  f.log.seeNetwork(std::nullopt, 10, true, today);
  // Without a fingerprint nothing changes, not even an empty day is made.
  EXPECT_EQ(f.log.stored(), UsageLog::Stored{});

  f.log.seeNetwork("home", 10, true, today);
  // The seconds add up to 310, but the network's day is counted once.
  f.log.seeNetwork("home", 300, true, today);
  EXPECT_EQ(f.log.sightings().at("home"), (NetworkSighting{"2024-03-10", "2024-03-10", 1, 0}));
  EXPECT_EQ(f.log.today(today).networkSeconds.at("home"), 310);

  // One second short of a used day, so the next sighting earns no chair day.
  f.log.addTime(60, 59, 0, std::nullopt, today);
  f.log.seeNetwork("home", 10, true, today);
  EXPECT_EQ(f.log.sightings().at("home").chairDays, 0);
  f.log.addTime(10, 1, 0, std::nullopt, today);
  // The day has now reached 60 active seconds, but the flag is false, so still no chair day; the
  // two calls after it with true earn one between them.
  f.log.seeNetwork("home", 10, false, today);
  EXPECT_EQ(f.log.sightings().at("home").chairDays, 0);
  f.log.seeNetwork("home", 10, true, today);
  f.log.seeNetwork("home", 10, true, today);
  EXPECT_EQ(f.log.sightings().at("home").chairDays, 1);
  // One chair day is not enough; the second one, a day later, makes it a chair network.
  EXPECT_FALSE(f.log.isChairNetwork("home"));

  Date tomorrow = today + hours(24);
  f.log.addTime(60, 60, 0, std::nullopt, tomorrow);
  f.log.seeNetwork("home", 10, true, tomorrow);
  EXPECT_EQ(f.log.sightings().at("home"), (NetworkSighting{"2024-03-10", "2024-03-11", 2, 2}));
  EXPECT_TRUE(f.log.isChairNetwork("home"));
  EXPECT_FALSE(f.log.isChairNetwork("elsewhere"));
  EXPECT_FALSE(f.log.isChairNetwork(std::nullopt));
  // The marks remember which network already had its chair day on which date, which keeps repeated
  // sightings from counting twice.
  EXPECT_EQ(f.log.stored().chairMarks,
            (std::vector<std::string>{"home|2024-03-10", "home|2024-03-11"}));
}

TEST(UsageLogTest, FiftyFirstNetworkDropsTheLeastSeenOldest) {
  Log f;
  // Every network but two is seen on two days; "old" and "new" on one day each.
  for (int i = 0; i < 49; ++i) {
    std::string name = "n" + std::to_string(i);
    f.log.seeNetwork(name, 1, false, today - hours(48));
    f.log.seeNetwork(name, 1, false, today);
  }
  // The fiftieth network fills the list. It has the fewest days of those already there, so it is
  // the one to leave when "new" arrives.
  f.log.seeNetwork("old", 1, false, today - hours(24));
  EXPECT_EQ(f.log.sightings().size(), 50u);
  f.log.seeNetwork("new", 1, false, today);
  auto sightings = f.log.sightings();
  EXPECT_EQ(sightings.size(), 50u);
  EXPECT_FALSE(sightings.count("old"));
  EXPECT_TRUE(sightings.count("new"));
}

// Two days are too few to be home. Above that the number of days decides, even if the last visit
// was longer ago, and an equal number goes to the network seen last.
TEST(UsageLogTest, HomeNetworkIsTheMostSeenOfThreeDaysOrMore) {
  struct Case {
    const char* name;
    std::map<std::string, NetworkSighting> sightings;
    std::optional<std::string> expected;
  };
  auto seen = [](int64_t days, const char* last) {
    return NetworkSighting{"2024-01-01", last, days, 0};
  };
  const Case cases[] = {
      {"all below three",
       {{"a", seen(2, "2024-03-01")}, {"b", seen(1, "2024-03-02")}},
       std::nullopt},
      {"most days", {{"a", seen(3, "2024-03-09")}, {"b", seen(5, "2024-03-01")}}, "b"},
      {"equal days, later last day",
       {{"a", seen(5, "2024-03-09")}, {"b", seen(5, "2024-03-01")}},
       "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    UsageLog::Stored stored;
    stored.sightings = c.sightings;
    // Writing a file sets the days seen directly, without replaying them one by one.
    DataFile::writeAtomically(dir.path() / "usage.json", UsageFile::encode(stored));
    UsageLog log(dir.path() / "usage.json", utc());
    EXPECT_EQ(log.homeNetwork(), c.expected);
  }
}

// Only yesterday has a record; the days around it are filled in with zeros, so an index always
// means that many days ago. A length of zero or less gives an empty list.
TEST(UsageLogTest, HistoryListsEveryDayNewestFirstWithZerosWhereMissing) {
  Log f;
  f.log.count(UsageLog::Count::scroll, today - hours(24));
  auto days = f.log.history(3, today);
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0], (UsageLog::DayHistory{"2024-03-10", {}}));
  EXPECT_EQ(days[1], (UsageLog::DayHistory{"2024-03-09", {0, 0, 1}}));
  EXPECT_EQ(days[2], (UsageLog::DayHistory{"2024-03-08", {}}));
  EXPECT_TRUE(f.log.history(0, today).empty());
  EXPECT_TRUE(f.log.history(-1, today).empty());

  auto leap = f.log.history(3, at(2024, 3, 1));
  EXPECT_EQ(leap[1].day, "2024-02-29");
  EXPECT_EQ(leap[2].day, "2024-02-28");
}

// With 0.5, 1, 2, 0 minutes today is passed over and the two days before it count. With 0.5, 0, 2
// the streak is 0, because only today is forgiven and yesterday breaks it.
TEST(UsageLogTest, StreakForgivesATodayBelowOneMinute) {
  struct Case {
    std::vector<double> minutes;  // today first
    int expected;
  };
  const Case cases[] = {
      {{0.5, 1, 2, 0}, 2}, {{1, 1, 2, 0}, 3}, {{0.5, 0, 2}, 0}, {{0, 0}, 0}, {{1}, 1},
  };
  for (const Case& c : cases) {
    Log f;
    for (size_t i = 0; i < c.minutes.size(); ++i) {
      f.log.addTime(1, c.minutes[i] * 60, 0, std::nullopt, today - hours(24 * i));
    }
    EXPECT_EQ(f.log.streak(today), c.expected);
  }
  // Of 400 days in a row the streak reports no more than 366. An acknowledgement then trims the
  // history to 61 days, and the streak can't be longer than the history left.
  Log full;
  for (int i = 0; i < 400; ++i) {
    full.log.addTime(1, 60, 0, std::nullopt, today - hours(24 * i));
  }
  EXPECT_EQ(full.log.streak(today), 366);
  full.log.acknowledge(std::nullopt, today);
  EXPECT_EQ(full.log.streak(today), 61);
  EXPECT_EQ(full.log.stored().history.size(), 61u);
}

// The day's counter takes every reminder, while the list of days takes each date once.
TEST(UsageLogTest, RemindersKeepOneEntryPerDayAndTheLastThirty) {
  Log f;
  f.log.reminderSent(today);
  f.log.reminderSent(today);
  EXPECT_EQ(f.log.today(today).remindersSent, 2);
  EXPECT_EQ(f.log.stored().reminderDays, (std::vector<std::string>{"2024-03-10"}));

  Log counting;
  // The last seven days include today, so six days ago is still inside and seven days ago is not.
  counting.log.reminderSent(today - hours(24 * 7));
  counting.log.reminderSent(today - hours(24 * 6));
  EXPECT_EQ(counting.log.remindersInLast(7, today), 1);

  Log many;
  // Records 31 days, oldest first; the first of them, 9 February, is pushed out.
  for (int i = 30; i >= 0; --i) {
    many.log.reminderSent(today - hours(24 * i));
  }
  auto days = many.log.stored().reminderDays;
  ASSERT_EQ(days.size(), 30u);
  EXPECT_EQ(days.front(), "2024-02-10");
  EXPECT_EQ(days.back(), "2024-03-10");
}

// Of 40 recorded days the queue offers today and the 30 before it.
TEST(UsageLogTest, UploadBookkeepingSendsPendingDaysAndAcknowledges) {
  Log f;
  for (int i = 39; i >= 0; --i) {
    f.log.count(UsageLog::Count::click, today - hours(24 * i));
  }
  auto pending = f.log.pendingDays(today);
  ASSERT_EQ(pending.size(), 31u);
  EXPECT_EQ(pending.front().day, "2024-02-09");
  EXPECT_EQ(pending.back().day, "2024-03-10");
  EXPECT_FALSE(f.log.score());

  f.log.acknowledge(std::nullopt, today);
  EXPECT_FALSE(f.log.score());
  // The mark stops at yesterday because today can still grow. Today's record stays and is offered
  // again with its newer counts.
  EXPECT_EQ(f.log.stored().sentThrough, "2024-03-09");
  EXPECT_EQ(f.log.stored().days.size(), 1u);
  pending = f.log.pendingDays(today);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].day, "2024-03-10");

  f.log.acknowledge(42.5, today);
  EXPECT_EQ(f.log.score(), (UsageLog::Score{42.5, "2024-03-10"}));
  // An answer without a score keeps the old score and its day. One day later 10 March is finished,
  // so its record goes too.
  f.log.acknowledge(std::nullopt, today + hours(24));
  EXPECT_EQ(f.log.score(), (UsageLog::Score{42.5, "2024-03-10"}));
  EXPECT_TRUE(f.log.stored().days.empty());
}

// Unlike an acknowledgement, this marks today itself as done and drops its record. The history
// keeps the 2 scrolls until the next count, when it follows the new record and shows 1, not 3.
TEST(UsageLogTest, DiscardPendingEmptiesTheQueueAndRestartsToday) {
  Log f;
  f.log.count(UsageLog::Count::scroll, today - hours(24));
  f.log.count(UsageLog::Count::scroll, today);
  f.log.count(UsageLog::Count::scroll, today);
  f.log.discardPending(today);
  EXPECT_TRUE(f.log.pendingDays(today).empty());
  EXPECT_EQ(f.log.stored().sentThrough, "2024-03-10");
  EXPECT_EQ(f.log.history(1, today)[0].h.scrolls, 2);
  f.log.count(UsageLog::Count::scroll, today);
  auto pending = f.log.pendingDays(today);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].scrolls, 1);
  EXPECT_EQ(f.log.history(1, today)[0].h.scrolls, 1);
}

// Built at 23:59 and answered at 00:01, so the two times fall on different days. Going by the
// answer's day would mark 10 March as sent and lose the scroll recorded at 23:59:30.
TEST(UsageLogTest, AnAcknowledgementAfterMidnightKeepsTheDayTheUploadWasBuiltOn) {
  Log f;
  const Date built = at(2024, 3, 10, 23) + minutes(59);
  f.log.count(UsageLog::Count::scroll, today - hours(24));
  f.log.count(UsageLog::Count::scroll, built);
  ASSERT_EQ(f.log.pendingDays(built).size(), 2u);
  // Recorded after the upload left, before midnight; then the reply, after midnight.
  f.log.count(UsageLog::Count::scroll, built + seconds(30));
  const Date answered = built + minutes(2);
  f.log.count(UsageLog::Count::click, answered);
  // The second argument is when the upload was built and sets how far it counts as sent; the third
  // is when the answer came and dates the score.
  f.log.acknowledge(0.4, built, answered);

  EXPECT_EQ(f.log.stored().sentThrough, "2024-03-09");
  auto pending = f.log.pendingDays(answered);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].day, "2024-03-10");
  EXPECT_EQ(pending[0].scrolls, 2) << "the whole day goes again, with what came after";
  EXPECT_EQ(pending[1].day, "2024-03-11");
  EXPECT_EQ(f.log.score(), (UsageLog::Score{0.4, "2024-03-11"}));

  // The next accepted upload, built the new day, lets the finished day go.
  f.log.acknowledge(std::nullopt, answered + minutes(5), answered + minutes(5));
  pending = f.log.pendingDays(answered + minutes(5));
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].day, "2024-03-11");
}

}  // namespace
}  // namespace oskavel
