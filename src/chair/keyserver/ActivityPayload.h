#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace oskavel {

// The body of the usage-statistics upload ("v1/activity"). The usage service builds
// it; the key-server client only encodes it. It lives beside the client so the
// client needs nothing from the usage subsystem above it.

// One day of usage. The three optional fields are left out of the JSON when none.
struct ActivityDay {
  std::string day;  // "%04d-%02d-%02d" of the local calendar
  std::vector<std::string> serials;
  int64_t connectedSeconds = 0;
  int64_t activeSeconds = 0;
  int64_t gameSeconds = 0;
  int64_t scrolls = 0;
  int64_t zooms = 0;
  int64_t clicks = 0;
  int64_t sessions = 0;
  std::map<std::string, int64_t> launches;  // "manual", "login", "update", "notification"
  bool crashed = false;
  std::optional<std::string> networkId;
  std::optional<bool> atHome;
  int64_t networks = 0;
  std::optional<int64_t> homeDays;
  std::string notifications;  // the permission when reminders are on, else "off"
  int64_t remindersSent = 0;
  int64_t remindersOpened = 0;

  bool operator==(const ActivityDay&) const = default;
};

struct ActivityPayload {
  std::string install;
  std::string app;
  std::string os;
  std::string model;
  std::vector<ActivityDay> days;

  bool operator==(const ActivityPayload&) const = default;
};

inline void to_json(nlohmann::json& j, const ActivityDay& d) {
  j = {{"day", d.day},
       {"serials", d.serials},
       {"connectedSeconds", d.connectedSeconds},
       {"activeSeconds", d.activeSeconds},
       {"gameSeconds", d.gameSeconds},
       {"scrolls", d.scrolls},
       {"zooms", d.zooms},
       {"clicks", d.clicks},
       {"sessions", d.sessions},
       {"launches", d.launches},
       {"crashed", d.crashed},
       {"networks", d.networks},
       {"notifications", d.notifications},
       {"remindersSent", d.remindersSent},
       {"remindersOpened", d.remindersOpened}};
  if (d.networkId) {
    j["networkId"] = *d.networkId;
  }
  if (d.atHome) {
    j["atHome"] = *d.atHome;
  }
  if (d.homeDays) {
    j["homeDays"] = *d.homeDays;
  }
}

inline void to_json(nlohmann::json& j, const ActivityPayload& p) {
  j = {{"install", p.install}, {"app", p.app}, {"os", p.os}, {"model", p.model}, {"days", p.days}};
}

}  // namespace oskavel
