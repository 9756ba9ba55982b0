/*
 * Checks how a stored usage day becomes the record that is uploaded. Counts are copied, fractional
 * seconds are cut to whole ones, and the network fields are worked out from the day's network
 * seconds together with a context that holds the home network, the sightings and the notification
 * state. One test compares the record itself, another its JSON form, where unknown fields must be
 * absent.
 */
#include "usage/UploadPayload.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace oskavel {
namespace {

// The seconds sit just below or between whole numbers, so that cutting and rounding give different
// results: 59.9 must become 59, not 60. Of the two networks, the one ending in aa leads with 300
// seconds to 40.
UsageDay sampleDay() {
  UsageDay day("2026-12-20");
  day.connectedSeconds = 59.9;
  day.activeSeconds = 120.5;
  day.gameSeconds = 0.99;
  day.scrolls = 7;
  day.zooms = 2;
  day.clicks = 3;
  day.sessions = 1;
  day.launches = {{"manual", 1}, {"notification", 2}};
  day.crashed = true;
  day.serials = {"ABCDEF01-23456789-ABCDEF01"};
  day.networkSeconds = {{"00000000000000aa", 300}, {"00000000000000bb", 40}};
  day.remindersSent = 1;
  day.remindersOpened = 1;
  return day;
}

// The context names no home network, so the expected record leaves the home fields at their
// defaults.
TEST(UploadPayloadTest, CopiesTheCountsAndCutsTheSecondsToWholeOnes) {
  const UploadPayload::Context context{std::nullopt, {}, "authorized"};
  const ActivityDay sent = UploadPayload::day(sampleDay(), context);
  ActivityDay expected;
  expected.day = "2026-12-20";
  expected.serials = {"ABCDEF01-23456789-ABCDEF01"};
  expected.connectedSeconds = 59;
  expected.activeSeconds = 120;
  expected.gameSeconds = 0;
  expected.scrolls = 7;
  expected.zooms = 2;
  expected.clicks = 3;
  expected.sessions = 1;
  expected.launches = {{"manual", 1}, {"notification", 2}};
  expected.crashed = true;
  // The network with the most seconds stands for the day; the other one shows only in the number
  // of networks.
  expected.networkId = "00000000000000aa";
  expected.networks = 2;
  expected.notifications = "authorized";
  expected.remindersSent = 1;
  expected.remindersOpened = 1;
  EXPECT_EQ(sent, expected);
}

TEST(UploadPayloadTest, NetworkFieldsAreLeftOutOfTheJsonWhenUnknown) {
  // The days seen (9) and chair days (4) differ, so a mix-up of the two would show in homeDays.
  const std::map<std::string, NetworkSighting> sightings = {
      {"00000000000000aa", {"2026-12-01", "2026-12-20", 9, 4}},
      {"00000000000000bb", {"2026-12-10", "2026-12-19", 3, 0}},
  };
  UsageDay offline = sampleDay();
  offline.networkSeconds.clear();
  UsageDay away = sampleDay();
  away.networkSeconds = {{"00000000000000bb", 10}};

  struct Case {
    const char* what;
    UsageDay day;
    UploadPayload::Context context;
    nlohmann::json networkId, atHome, homeDays;  // null: the key is left out
    int64_t networks;
  };
  // homeDays depends on the home network's sighting alone, so it is there even for a day offline.
  // atHome needs both a network that day and a home network to compare with. The number of
  // networks is written even when it is 0.
  const Case cases[] = {
      {"at home",
       sampleDay(),
       {"00000000000000aa", sightings, "off"},
       "00000000000000aa",
       true,
       9,
       2},
      {"elsewhere, with a home network",
       away,
       {"00000000000000aa", sightings, "off"},
       "00000000000000bb",
       false,
       9,
       1},
      {"a day without any network",
       offline,
       {"00000000000000aa", sightings, "off"},
       nullptr,
       nullptr,
       9,
       0},
      {"no home network",
       sampleDay(),
       {std::nullopt, sightings, "off"},
       "00000000000000aa",
       nullptr,
       nullptr,
       2},
      {"a home network without a sighting",
       sampleDay(),
       {"00000000000000cc", sightings, "off"},
       "00000000000000aa",
       false,
       nullptr,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const nlohmann::json json = UploadPayload::day(c.day, c.context);
    const std::pair<const char*, const nlohmann::json*> optional[] = {
        {"networkId", &c.networkId}, {"atHome", &c.atHome}, {"homeDays", &c.homeDays}};
    for (const auto& [key, value] : optional) {
      // A null in the JSON would not do: the key itself must be absent.
      if (value->is_null()) {
        EXPECT_FALSE(json.contains(key)) << key;
      } else {
        // The default turns an absent key into a failed comparison with the key's name, where at()
        // would throw.
        EXPECT_EQ(json.value(key, nlohmann::json()), *value) << key;
      }
    }
    EXPECT_EQ(json.at("networks"), c.networks);
    EXPECT_EQ(json.at("notifications"), "off");
  }
}

// The value comes from the context, not from the day, and the days keep their order.
TEST(UploadPayloadTest, EveryDayCarriesTheSameNotificationsValue) {
  UsageDay earlier = sampleDay();
  earlier.day = "2026-12-19";
  const auto days = UploadPayload::days({earlier, sampleDay()}, {std::nullopt, {}, "off"});
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].day, "2026-12-19");
  EXPECT_EQ(days[1].day, "2026-12-20");
  for (const auto& day : days) {
    EXPECT_EQ(day.notifications, "off");
  }
}

// Converting a NaN or a double beyond the range of int64_t is undefined in C++, so the limits must
// be applied before the cast. NaN and negative values become 0, and values that are too large
// become the maximum.
TEST(UploadPayloadTest, SecondsFromADamagedFileStayWithinAnInteger) {
  const struct {
    double seconds;
    int64_t sent;
  } cases[] = {
      {59.9, 59},
      {0, 0},
      {-3.5, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::max()},
      {1e300, std::numeric_limits<int64_t>::max()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UploadPayload::wholeSeconds(c.seconds), c.sent) << c.seconds;
  }
}

}  // namespace
}  // namespace oskavel
