/*
 * Decides whether a reminder may go out, picks its topic from the usage history and words it. A
 * topic carries its kind and number from topic() to message() or pitch(), so both texts can speak
 * of the same thing.
 */
#include "usage/ReminderPolicy.h"

#include <algorithm>
#include <cmath>

#include "base/SaturatingCast.h"

namespace oskavel {

bool ReminderPolicy::shouldRemind(bool enabled, bool authorized, int hour, bool usedToday,
                                  bool sentToday, int sentLast7, std::optional<double> odds,
                                  bool atChairNetwork) {
  // Every condition must hold. Both hour bounds are inclusive, so 18:59 still passes, while
  // missing odds or odds of exactly 0.5 mean no reminder.
  return enabled && authorized && !usedToday && !sentToday && sentLast7 < maxInSevenDays &&
         hour >= firstHour && hour <= lastHour && atChairNetwork && odds && *odds < remindBelow;
}

ReminderPolicy::Topic ReminderPolicy::topic(int streak, const std::vector<UsageHistory>& history) {
  // The tests run in order of precedence: a streak of three days or more wins over games, games
  // over scrolls, and movement is what remains.
  if (streak > 2) {
    return Topic::streak(streak);
  }
  double gameMinutes = 0;
  double activeMinutes = 0;
  for (const auto& day : history) {
    gameMinutes += day.gameMinutes;
    activeMinutes += day.activeMinutes;
  }
  // Both totals cover the whole history, not just a week. 40 game minutes pass among 120 active
  // ones, where the bar is 36, but not among 200, where it is 60.
  if (gameMinutes >= 30 && gameMinutes >= 0.3 * activeMinutes) {
    return Topic::games();
  }
  // The history is newest first, so its leading entries are the latest; a shorter one is used
  // whole.
  const size_t week = std::min<size_t>(7, history.size());
  int64_t scrolls = 0;
  double weekMinutes = 0;
  for (size_t i = 0; i < week; ++i) {
    scrolls += history[i].scrolls;
    weekMinutes += history[i].activeMinutes;
  }
  if (scrolls >= 200) {
    return Topic::scrolls(scrolls);
  }
  // std::round rounds halves away from zero.
  const double rounded = std::round(weekMinutes);
  // A sum that is infinite or not a number becomes 0, which message() words without a figure.
  return Topic::movement(std::isfinite(rounded) ? saturatingCast<int64_t>(rounded) : 0);
}

ReminderPolicy::Message ReminderPolicy::message(const Topic& topic) {
  const std::string n = std::to_string(topic.value);
  switch (topic.kind) {
    case Topic::Kind::streak:
      return {
          "Keep your " + n + "-day streak",
          "You've moved with Oskavel " + n + " days in a row. A few minutes today keeps it going."};
    case Topic::Kind::scrolls:
      return {n + " scrolls with your legs this week",
              "Sit down with Oskavel and let your legs do the scrolling again today."};
    case Topic::Kind::movement:
      if (topic.value >= 1) {
        return {n + " minutes of movement last week",
                "Your legs like moving. Sit with Oskavel for a while today?"};
      }
      return {"Oskavel misses you",
              "A few minutes of moving while you work makes a difference. Sit with Oskavel "
              "today?"};
    case Topic::Kind::games:
      return {"Your game is waiting",
              "Play a round with your legs: Oskavel is ready when you are."};
  }
  // Reached only by a value outside the enumeration, as each case above returns.
  return {};
}

std::string ReminderPolicy::pitch(const Topic& topic) {
  switch (topic.kind) {
    case Topic::Kind::streak:
      return "Turn On Reminders to Keep Your " + std::to_string(topic.value) + "-Day Streak\u2026";
    case Topic::Kind::scrolls:
      return "Turn On Reminders to Keep Scrolling with Your Legs\u2026";
    case Topic::Kind::movement:
      return "Turn On Reminders to Move More While You Work\u2026";
    case Topic::Kind::games:
      return "Turn On Reminders When Your Game Is Waiting\u2026";
  }
  return {};
}

}  // namespace oskavel
