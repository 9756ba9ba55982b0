#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace oskavel {

// One day of usage.
struct UsageDay {
  std::string day;
  double connectedSeconds = 0;
  double activeSeconds = 0;
  double gameSeconds = 0;
  int64_t scrolls = 0;
  int64_t zooms = 0;
  int64_t clicks = 0;
  int64_t sessions = 0;
  std::map<std::string, int64_t> launches;
  bool crashed = false;
  std::vector<std::string> serials;
  std::map<std::string, double> networkSeconds;
  int64_t remindersSent = 0;
  int64_t remindersOpened = 0;

  UsageDay() = default;
  explicit UsageDay(std::string dayKey) : day(std::move(dayKey)) {}

  // A minute or more of movement.
  bool used() const { return activeSeconds >= 60; }
  // The network with the most seconds; none without any.
  std::optional<std::string> mainNetwork() const;

  bool operator==(const UsageDay&) const = default;
};

// One day of the minutes history, which outlives the day records.
struct UsageHistory {
  double activeMinutes = 0;
  double gameMinutes = 0;
  int64_t scrolls = 0;
  bool operator==(const UsageHistory&) const = default;
};

// What the log knows about one network fingerprint.
struct NetworkSighting {
  std::string firstDay;
  std::string lastDay;
  int64_t daysSeen = 0;
  int64_t chairDays = 0;
  bool operator==(const NetworkSighting&) const = default;
};

// Everything "usage.json" holds.
struct UsageStored {
  std::map<std::string, UsageDay> days;
  std::map<std::string, UsageHistory> history;
  std::map<std::string, NetworkSighting> sightings;
  std::optional<std::string> sentThrough;
  std::optional<double> score;
  std::optional<std::string> scoreDay;
  std::vector<std::string> reminderDays;
  std::vector<std::string> chairMarks;
  bool operator==(const UsageStored&) const = default;
};

}  // namespace oskavel
