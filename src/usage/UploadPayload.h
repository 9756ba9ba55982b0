#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chair/keyserver/ActivityPayload.h"
#include "usage/UsageRecords.h"

namespace oskavel {

// Turns the usage log's pending days into the statistics upload's days.
struct UploadPayload {
  // What every day of one upload shares: the log's home network, its sightings and
  // the notifications value ("off" while reminders are off, else the permission).
  struct Context {
    std::optional<std::string> homeNetwork;
    std::map<std::string, NetworkSighting> sightings;
    std::string notifications;
  };

  static ActivityDay day(const UsageDay& day, const Context& context);
  static std::vector<ActivityDay> days(const std::vector<UsageDay>& pending,
                                       const Context& context);
  // Seconds with the fraction dropped; what no count of seconds can be (not a
  // number, below zero) is 0, and what no integer holds is the largest one.
  static int64_t wholeSeconds(double seconds);
};

}  // namespace oskavel
