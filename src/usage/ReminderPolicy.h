#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "usage/UsageRecords.h"

namespace oskavel {

// The rules and words of the reminders that invite the user back to the chair:
// when to send one, what it talks about, the notification's text and the status
// menu's call to action. Pure; no state.
struct ReminderPolicy {
  // What a reminder talks about.
  struct Topic {
    enum class Kind { streak, scrolls, movement, games };
    Kind kind = Kind::movement;
    int64_t value = 0;  // streak days, scrolls or active minutes; 0 for games

    static Topic streak(int64_t days) { return {Kind::streak, days}; }
    static Topic scrolls(int64_t count) { return {Kind::scrolls, count}; }
    static Topic movement(int64_t minutes) { return {Kind::movement, minutes}; }
    static Topic games() { return {Kind::games, 0}; }
    bool operator==(const Topic&) const = default;
  };

  struct Message {
    std::string title;
    std::string body;
    bool operator==(const Message&) const = default;
  };

  // A reminder goes out only when the odds of use today are below this.
  static constexpr double remindBelow = 0.5;
  static constexpr int firstHour = 10;
  static constexpr int lastHour = 18;
  static constexpr int maxInSevenDays = 3;

  static bool shouldRemind(bool enabled, bool authorized, int hour, bool usedToday, bool sentToday,
                           int sentLast7, std::optional<double> odds, bool atChairNetwork);
  // `history` newest first (today is entry 0).
  static Topic topic(int streak, const std::vector<UsageHistory>& history);
  static Message message(const Topic& topic);
  static std::string pitch(const Topic& topic);
};

}  // namespace oskavel
