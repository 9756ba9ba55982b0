/*
 * Checks the rules for reminders as tables of cases: when one may be sent, what it is about and
 * how it is worded. shouldRemind gets plain values and no clock, so a case describes a moment
 * fully. topic() picks a subject from the streak and the usage history, and message() and pitch()
 * turn that subject into texts.
 */
#include "usage/ReminderPolicy.h"

#include <gtest/gtest.h>

#include <limits>

namespace oskavel {
namespace {

// The defaults describe a moment at which a reminder is sent. A case changes one condition, so a
// wrong answer points to that condition.
struct RemindCase {
  const char* name;
  bool enabled = true, authorized = true;
  int hour = 12;
  bool usedToday = false, sentToday = false;
  int sentLast7 = 0;
  // nullopt when there are no odds to go by, which blocks the reminder.
  std::optional<double> odds = 0.2;
  bool atChairNetwork = true;
  bool expected = true;
};

TEST(ReminderPolicy, RemindsOnlyWhenEveryConditionHolds) {
  // The hours and counts are tested on both sides of their limits. Hours 10 to 18 may remind;
  // minutes are not passed, so 09:59 is simply hour 9 and 18:59 hour 18. Two reminders in the last
  // seven days leave room for one more, three do not. Odds of 0.45 are low enough and 0.5 is not.
  const RemindCase cases[] = {
      {.name = "all conditions met"},
      {.name = "09:59 is too early", .hour = 9, .expected = false},
      {.name = "10:00 may remind", .hour = 10},
      {.name = "18:59 may remind", .hour = 18},
      {.name = "19:00 is too late", .hour = 19, .expected = false},
      {.name = "switched off", .enabled = false, .expected = false},
      {.name = "not authorized", .authorized = false, .expected = false},
      {.name = "already used today", .usedToday = true, .expected = false},
      {.name = "already sent today", .sentToday = true, .expected = false},
      {.name = "two this week still allow a third", .sentLast7 = 2},
      {.name = "three this week block a fourth", .sentLast7 = 3, .expected = false},
      {.name = "no odds", .odds = std::nullopt, .expected = false},
      {.name = "odds 0.5 are not below the limit", .odds = 0.5, .expected = false},
      {.name = "odds 0.45", .odds = 0.45},
      {.name = "not a chair network", .atChairNetwork = false, .expected = false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReminderPolicy::shouldRemind(c.enabled, c.authorized, c.hour, c.usedToday,
                                           c.sentToday, c.sentLast7, c.odds, c.atChairNetwork),
              c.expected)
        << c.name;
  }
}

// Names the element type, so that the nested braces in the table read as one entry for each day.
std::vector<UsageHistory> days(std::initializer_list<UsageHistory> list) {
  return list;
}

TEST(ReminderPolicy, TopicFollowsStreakGamesScrollsThenMovement) {
  using Topic = ReminderPolicy::Topic;
  // Entries hold active minutes, game minutes and scrolls, with today at index 0. These two days
  // add up to 100 active and 40 game minutes, a share of 0.4. One of them is more than seven days
  // back, so games are counted over a longer time than scrolls.
  std::vector<UsageHistory> gamesHeavy(14);
  gamesHeavy[3] = {60, 40, 0};
  gamesHeavy[9] = {40, 0, 0};
  std::vector<UsageHistory> oldScrolls(10);
  // Index 8 is the ninth day, outside the seven that count.
  oldScrolls[8].scrolls = 500;  // beyond the newest seven days
  // Rounds to 3, the number expected for this history below.
  oldScrolls[0].activeMinutes = 2.5;
  // The cases follow the order in which topics are tried. Games need both at least 30 minutes and
  // a share of 0.3: 20 minutes are too few whatever the share, and 50 of 200 is 0.25. Scrolls of
  // several days are added, 150 + 60 = 210. Movement is what remains, even with 0 minutes. A value
  // of 1e300 does not fit an int64_t, and converting it directly would be undefined, so the
  // largest count is expected.
  struct {
    const char* name;
    int streak;
    std::vector<UsageHistory> history;
    Topic expected;
  } cases[] = {
      {"a streak of 3 wins whatever the history", 3, gamesHeavy, Topic::streak(3)},
      {"40 game of 100 active minutes", 2, gamesHeavy, Topic::games()},
      {"games below 30 minutes do not count", 0, days({{10, 20, 0}}), Topic::movement(10)},
      {"games below 0.3 of active", 0, days({{200, 50, 0}}), Topic::movement(200)},
      {"150 scrolls today and 60 yesterday", 0, days({{1, 0, 150}, {1, 0, 60}}),
       Topic::scrolls(210)},
      {"scrolls older than seven days are not counted", 0, oldScrolls, Topic::movement(3)},
      {"half a minute rounds away from zero", 0, days({{0.5, 0, 0}}), Topic::movement(1)},
      {"empty history", 1, {}, Topic::movement(0)},
      {"minutes past any count read as the most there can be", 0, days({{1e300, 0, 0}}),
       Topic::movement(std::numeric_limits<int64_t>::max())},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReminderPolicy::topic(c.streak, c.history), c.expected) << c.name;
  }
}

TEST(ReminderPolicy, MessagesAndPitchesNameTheTopic) {
  using Topic = ReminderPolicy::Topic;
  // The numbers in the texts come from the topic, as the 5 of the streak does in title, body and
  // pitch. Movement with 0 minutes has a message of its own, since "0 minutes" would be no praise,
  // but shares its pitch with other movement.
  struct {
    Topic topic;
    const char* title;
    const char* body;
    const char* pitch;
  } cases[] = {
      {Topic::streak(5), "Keep your 5-day streak",
       "You've moved with Oskavel 5 days in a row. A few minutes today keeps it going.",
       "Turn On Reminders to Keep Your 5-Day Streak\u2026"},
      {Topic::scrolls(210), "210 scrolls with your legs this week",
       "Sit down with Oskavel and let your legs do the scrolling again today.",
       "Turn On Reminders to Keep Scrolling with Your Legs\u2026"},
      {Topic::movement(12), "12 minutes of movement last week",
       "Your legs like moving. Sit with Oskavel for a while today?",
       "Turn On Reminders to Move More While You Work\u2026"},
      {Topic::movement(0), "Oskavel misses you",
       "A few minutes of moving while you work makes a difference. Sit with Oskavel today?",
       "Turn On Reminders to Move More While You Work\u2026"},
      {Topic::games(), "Your game is waiting",
       "Play a round with your legs: Oskavel is ready when you are.",
       "Turn On Reminders When Your Game Is Waiting\u2026"},
  };
  for (const auto& c : cases) {
    const auto message = ReminderPolicy::message(c.topic);
    EXPECT_EQ(message.title, c.title);
    EXPECT_EQ(message.body, c.body);
    EXPECT_EQ(ReminderPolicy::pitch(c.topic), c.pitch);
  }
}

}  // namespace
}  // namespace oskavel
