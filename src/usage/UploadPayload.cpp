/*
 * Copies recorded usage days into the form that is uploaded, one for one and in the same order.
 * Durations pass through wholeSeconds, and what concerns the home network is worked out from the
 * context shared by the whole upload.
 */
#include "usage/UploadPayload.h"

#include <cmath>
#include <limits>

namespace oskavel {

int64_t UploadPayload::wholeSeconds(double seconds) {
  // A damaged usage file can hold any number: converting one out of range would be
  // undefined, so it is bounded first.
  if (!(seconds > 0)) {
    return 0;
  }
  // The limit lies just under 2^63, about 9.22e18, so whatever gets past it fits the integer.
  if (seconds >= 9.2e18) {
    return std::numeric_limits<int64_t>::max();
  }
  return static_cast<int64_t>(std::trunc(seconds));
}

ActivityDay UploadPayload::day(const UsageDay& day, const Context& context) {
  ActivityDay sent;
  sent.day = day.day;
  sent.serials = day.serials;
  sent.connectedSeconds = wholeSeconds(day.connectedSeconds);
  sent.activeSeconds = wholeSeconds(day.activeSeconds);
  sent.gameSeconds = wholeSeconds(day.gameSeconds);
  sent.scrolls = day.scrolls;
  sent.zooms = day.zooms;
  sent.clicks = day.clicks;
  sent.sessions = day.sessions;
  sent.launches = day.launches;
  sent.crashed = day.crashed;
  sent.networkId = day.mainNetwork();
  // atHome is assigned only when both networks are known; otherwise it keeps its default.
  if (sent.networkId && context.homeNetwork) {
    sent.atHome = *sent.networkId == *context.homeNetwork;
  }
  sent.networks = static_cast<int64_t>(day.networkSeconds.size());
  if (context.homeNetwork) {
    // This comes from the shared context and not from the day, so every day of one upload carries
    // the same homeDays.
    if (auto home = context.sightings.find(*context.homeNetwork); home != context.sightings.end()) {
      sent.homeDays = home->second.daysSeen;
    }
  }
  sent.notifications = context.notifications;
  sent.remindersSent = day.remindersSent;
  sent.remindersOpened = day.remindersOpened;
  return sent;
}

std::vector<ActivityDay> UploadPayload::days(const std::vector<UsageDay>& pending,
                                             const Context& context) {
  std::vector<ActivityDay> sent;
  sent.reserve(pending.size());
  for (const auto& record : pending) {
    sent.push_back(day(record, context));
  }
  return sent;
}

}  // namespace oskavel
