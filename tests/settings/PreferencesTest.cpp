/*
 * Runs the preference entries against an in-memory store and compares what they read with fixed
 * expectations. A table with a row for each entry drives the general checks: a key is absent, then
 * holds a non-finite number, then holds something the entry can't use. Separate tests pin the
 * stored form of written values, the fallbacks and limits of the number entries, and the agreement
 * of defaults and ranges with the engine's settings and the window's models. Stores are built
 * fresh for each row or case, so nothing stored for one entry reaches another.
 */
#include "settings/Preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/Settings.h"
#include "settings/EdgeMeterModel.h"
#include "settings/EnginePreferences.h"
#include "settings/ScrollTexts.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

using TextMap = std::map<std::string, std::string>;
using TextList = std::vector<std::string>;
// What an entry reads as, whatever its kind.
using Reading = std::variant<bool, double, std::optional<std::string>, TextList, TextMap, Mode>;

// An entry is a variant of pointers to differently typed preferences; the generic lambda works
// because each of those types has a key.
std::string keyOf(const Preferences::Entry& entry) {
  return std::visit([](const auto* e) { return std::string(e->key); }, entry);
}

// A visitor must return one type for all alternatives, so each result is wrapped in a Reading.
// Comparing two Readings compares the kind as well as the value: a stored false and a 0.0 are not
// equal, and a row has to give its expectation in the entry's own kind.
Reading read(const Preferences::Entry& entry, const Defaults& defaults) {
  return std::visit([&](const auto* e) { return Reading(e->read(defaults)); }, entry);
}

// One row per entry: what it reads as with nothing stored, and what a stored value
// it cannot use reads as (a number's 0, held to the entry's range).
struct Row {
  const Preferences::Entry entry;
  Reading absent;
  PrefValue bad;
  // For most numbers this is the low end of the range, since text counts as 0 and is then held to
  // the range: edgeForward gives 1.0 and edgeRight gives 0.0. Where 0 means unusable, as for
  // speed, it is the default again.
  Reading badReads;
};

// These stay above the table: objects in one source file are initialised in the order they are
// defined, and the rows copy them.
const std::optional<std::string> none;
const PrefValue text = std::string("yes");
const PrefValue number = int64_t{3};

// The flags differ in what they make of a stored text. Most read it as false, even zoomDisabled,
// whose default is true, while reminders stays true because only a stored false counts there. An
// entry added to Preferences::all() needs a row here, or the next test fails.
const Row rows[] = {
    {&Preferences::mode, Mode::scroll, std::string("mouse"), Mode::scroll},
    {&Preferences::speed, 1.0, -1.0, 1.0},
    {&Preferences::reverseScroll, true, text, false},
    {&Preferences::sideSki, false, text, false},
    {&Preferences::skiReversed, false, text, false},
    {&Preferences::zoomWithScroll, false, text, false},
    {&Preferences::zoomDisabled, true, text, false},
    {&Preferences::edgeForward, 30.0, text, 1.0},
    {&Preferences::edgeBack, 22.0, text, 1.0},
    {&Preferences::edgeRight, 35.0, text, 0.0},
    {&Preferences::edgeLeft, 35.0, text, 0.0},
    {&Preferences::edgeRamp, 15.0, text, 1.0},
    {&Preferences::edgeRampBack, 15.0, text, 1.0},
    {&Preferences::edgeRampSide, 15.0, text, 1.0},
    {&Preferences::edgeTurnRight, 10.0, text, 1.0},
    {&Preferences::edgeTurnLeft, 10.0, text, 1.0},
    {&Preferences::edgeRampTurn, 10.0, text, 1.0},
    {&Preferences::stopForward, 6.0, text, 0.0},
    {&Preferences::stopBack, 6.0, text, 0.0},
    {&Preferences::stopRight, 3.0, text, 1.0},
    {&Preferences::stopLeft, 3.0, text, 1.0},
    {&Preferences::oskavelPorts, TextList{}, text, TextList{}},
    {&Preferences::firmwareBySerial, TextMap{}, TextList{"A"}, TextMap{}},
    {&Preferences::keyServerURL, none, number, none},
    {&Preferences::keyServerInstallID, none, std::string(), none},
    {&Preferences::wifiHost, none, std::string(), none},
    {&Preferences::wifiSSID, none, number, none},
    {&Preferences::wifiOff, false, text, false},
    {&Preferences::wifiOffPending, false, text, false},
    {&Preferences::strideLength, 0.7, 0.0, 0.7},
    {&Preferences::kneeTravelPerStep, 0.175, text, 0.175},
    {&Preferences::simulatorEnabled, false, text, false},
    {&Preferences::shareUsage, true, int64_t{0}, true},
    {&Preferences::reminders, true, text, true},
    {&Preferences::askedReminders, false, text, false},
    {&Preferences::relaunchAfterUpdate, false, text, false},
    {&Preferences::showInDock, false, text, false},
    {&Preferences::welcomed, false, text, false},
    {&Preferences::migratedLegacyPrefs, false, text, false},
    {&Preferences::updateManifestURL, none, number, none},
    {&Preferences::accountBaseURL, none, number, none},
};

TEST(Preferences, EveryEntryHasOneKeyAndOneRowHere) {
  std::set<std::string> keys;
  // The insert reports false for a key already in the set, so two entries that share a key are
  // caught and named.
  for (const auto& entry : Preferences::all()) {
    EXPECT_TRUE(keys.insert(keyOf(entry)).second) << keyOf(entry) << " twice";
  }
  std::set<std::string> covered;
  for (const Row& row : rows) {
    covered.insert(keyOf(row.entry));
  }
  // Comparing whole sets finds gaps in both directions: an entry without a row, and a row whose
  // entry is not listed in all().
  EXPECT_EQ(covered, keys);
}

TEST(Preferences, EachEntryReadsItsDefaultWhileAbsentAndItsRuleForABadValue) {
  for (const Row& row : rows) {
    SCOPED_TRACE(keyOf(row.entry));
    // A store shared between rows would let a value left under edgeRamp show through as the
    // fallback of edgeRampBack and edgeRampSide, and their absent reading would be wrong.
    MemoryDefaults defaults;
    EXPECT_EQ(read(row.entry, defaults), row.absent);
    // A NaN that got through would fail the comparison, since it doesn't equal even itself. It is
    // tried on the entries that don't hold numbers too.
    defaults.set(keyOf(row.entry), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(read(row.entry, defaults), row.absent) << "a non-finite number is absent";
    defaults.set(keyOf(row.entry), row.bad);
    EXPECT_EQ(read(row.entry, defaults), row.badReads);
  }
}

// Keys and stored texts are spelled out here instead of being taken from the entries, so renaming
// a key, or the text that stands for a mode, fails the test. Values already stored under the old
// name would no longer be found.
TEST(Preferences, ValuesAreStoredInTheirOwnKindUnderTheirKey) {
  MemoryDefaults defaults;
  Preferences::mode.write(defaults, Mode::wasd);
  Preferences::speed.write(defaults, 1.5);
  Preferences::zoomDisabled.write(defaults, false);
  Preferences::wifiHost.write(defaults, "192.168.1.5");
  Preferences::oskavelPorts.write(defaults, {"/dev/ttyACM0"});
  Preferences::firmwareBySerial.write(defaults, {{"AB12", "2.1"}});
  EXPECT_EQ(defaults.object("mode"), PrefValue(std::string("WASD (games)")));
  EXPECT_EQ(defaults.object("speed"), PrefValue(1.5));
  EXPECT_EQ(defaults.object("zoomDisabled"), PrefValue(false));
  EXPECT_EQ(defaults.object("wifiHost"), PrefValue(std::string("192.168.1.5")));
  EXPECT_EQ(defaults.object("oskavelPorts"), PrefValue(TextList{"/dev/ttyACM0"}));
  EXPECT_EQ(defaults.object("firmwareBySerial"), PrefValue(TextMap{{"AB12", "2.1"}}));
  EXPECT_EQ(Preferences::mode.read(defaults), Mode::wasd);
  EXPECT_EQ(Preferences::speed.read(defaults), 1.5);
  EXPECT_FALSE(Preferences::zoomDisabled.read(defaults));

  Preferences::wifiHost.remove(defaults);
  // Written first so that the removal has something to take away.
  Preferences::relaunchAfterUpdate.write(defaults, true);
  Preferences::relaunchAfterUpdate.remove(defaults);
  EXPECT_FALSE(defaults.object("wifiHost"));
  EXPECT_FALSE(defaults.object("relaunchAfterUpdate"));
}

TEST(Preferences, ReadsFollowTheEntrysRule) {
  const struct {
    const char* what;
    // A reference to the number type, so the entries of other kinds can't be rows here; they are
    // checked by hand after the loop.
    const NumberPreference& entry;
    std::vector<std::pair<std::string, PrefValue>> stored;
    std::optional<double> reads;  // none: absent
  } cases[] = {
      {"a positive speed as stored", Preferences::speed, {{"speed", 0.75}}, 0.75},
      {"speed as a whole number", Preferences::speed, {{"speed", int64_t{2}}}, 2.0},
      {"speed beyond the window's fastest reads as it", Preferences::speed, {{"speed", 7.0}}, 2.0},
      {"and below its slowest as that", Preferences::speed, {{"speed", 0.25}}, 0.5},
      {"speed 0 is unusable", Preferences::speed, {{"speed", 0.0}}, std::nullopt},
      {"edges may be 0 or less", Preferences::stopForward, {{"stopForward", 0.0}}, 0.0},
      {"the back ramp falls back to edgeRamp",
       Preferences::edgeRampBack,
       {{"edgeRamp", 20.0}},
       20.0},
      {"its own key wins",
       Preferences::edgeRampBack,
       {{"edgeRamp", 20.0}, {"edgeRampBack", 12.0}},
       12.0},
      {"the side ramp falls back to edgeRamp too",
       Preferences::edgeRampSide,
       {{"edgeRamp", 21.0}},
       21.0},
      {"a bad edgeRamp is still present, as the least ramp",
       Preferences::edgeRampSide,
       {{"edgeRamp", std::string("x")}},
       1.0},
      {"no fallback for the turn ramp",
       Preferences::edgeRampTurn,
       {{"edgeRamp", 20.0}},
       std::nullopt},
      // What a window could never have set reads as the nearest value it can.
      {"an edge far forward", Preferences::edgeForward, {{"edgeForward", 1e300}}, 90.0},
      {"an edge behind the centre", Preferences::edgeBack, {{"edgeBack", -4.0}}, 1.0},
      {"a rotate edge past the meter", Preferences::edgeRight, {{"edgeRight", 1e300}}, 90.0},
      {"a rotate edge below it", Preferences::edgeLeft, {{"edgeLeft", -1.0}}, 0.0},
      {"a turn edge of nothing", Preferences::edgeTurnLeft, {{"edgeTurnLeft", 0.0}}, 1.0},
      {"a ramp past the ramps' end", Preferences::edgeRamp, {{"edgeRamp", 1e300}}, 90.0},
      {"and its fallback too", Preferences::edgeRampBack, {{"edgeRamp", 1e300}}, 90.0},
      {"the rotate ramp the window never edits",
       Preferences::edgeRampSide,
       {{"edgeRampSide", 1e300}},
       90.0},
      {"a ramp of nothing", Preferences::edgeRampTurn, {{"edgeRampTurn", 0.0}}, 1.0},
      {"a stop gap far out", Preferences::stopBack, {{"stopBack", 1e300}}, 60.0},
      {"a side stop gap of nothing", Preferences::stopRight, {{"stopRight", -3.0}}, 1.0},
      {"a stride of many metres", Preferences::strideLength, {{"strideLength", 50.0}}, 2.0},
      {"a negative knee travel is uncalibrated",
       Preferences::kneeTravelPerStep,
       {{"kneeTravelPerStep", -0.1}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDefaults defaults;
    for (const auto& [key, value] : c.stored) {
      defaults.set(key, value);
    }
    // `stored` tells an absent value from a present one, and `read` puts the default in its place.
    // With text under edgeRamp, edgeRampSide has a stored value of 1.0, not an absent one, so its
    // default of 15 is not used.
    EXPECT_EQ(c.entry.stored(defaults), c.reads);
    EXPECT_EQ(c.entry.read(defaults), c.reads.value_or(c.entry.absent));
  }

  MemoryDefaults defaults;
  defaults.set("reminders", false);
  defaults.set("shareUsage", int64_t{1});
  EXPECT_FALSE(Preferences::reminders.read(defaults)) << "only a stored false turns it off";
  EXPECT_TRUE(Preferences::shareUsage.read(defaults));
  defaults.set("wifiOff", int64_t{2});
  EXPECT_TRUE(Preferences::wifiOff.read(defaults)) << "a number reads as whether it is non-zero";
  defaults.set("wifiSSID", std::string());
  defaults.set("keyServerURL", std::string());
  EXPECT_EQ(Preferences::wifiSSID.read(defaults), std::nullopt);
  // The two text entries differ on purpose of the check: an empty wifiSSID reads as absent, an
  // empty keyServerURL as a present, empty text.
  EXPECT_EQ(Preferences::keyServerURL.read(defaults), std::optional<std::string>(""));
}

TEST(Preferences, DefaultsAndRangesAreTheEnginesAndTheWindows) {
  // Built from a default Settings, so a default changed in the engine alone shows up here.
  // Preferences::edges has to list its entries in the index order of EdgeValues.
  const EdgeValues factory{Settings{}};
  for (size_t i = 0; i < EdgeValues::count; ++i) {
    EXPECT_EQ(Preferences::edges[i]->absent, factory[i]) << Preferences::edges[i]->key;
  }
  EXPECT_EQ(EnginePreferences::defaultEdges, factory);
  const Settings settings;
  // The order is that of Preferences::stops: forward, back, right, left.
  const double stops[] = {settings.stopForward, settings.stopBack, settings.stopRight,
                          settings.stopLeft};
  for (size_t i = 0; i < Preferences::stops.size(); ++i) {
    EXPECT_EQ(Preferences::stops[i]->absent, stops[i]) << Preferences::stops[i]->key;
  }
  // Finds the extremes by factor, so the order in which the window lists its speeds doesn't
  // matter.
  const auto [slowest, fastest] = std::minmax_element(
      ScrollTexts::speeds.begin(), ScrollTexts::speeds.end(),
      [](const ScrollTexts::Speed& a, const ScrollTexts::Speed& b) { return a.factor < b.factor; });
  EXPECT_EQ(Preferences::speed.range.min, slowest->factor);
  EXPECT_EQ(Preferences::speed.range.max, fastest->factor);
  const EdgeMeterModel meter;
  EXPECT_EQ(Preferences::edgeRight.range, (PrefRange{0, meter.range}));
  EXPECT_EQ(Preferences::edgeLeft.range, (PrefRange{0, meter.range}));
  EXPECT_TRUE(Preferences::edgeForward.range.contains(90));
  EXPECT_FALSE(Preferences::edgeForward.range.contains(1e300));
  EXPECT_TRUE(Preferences::edgeRamp.range.contains(90));
  EXPECT_FALSE(Preferences::edgeRampSide.range.contains(1e300)) << "every ramp has an end";
  // Comparisons with NaN are false, so a range check written as "neither below nor above" would
  // let it in.
  EXPECT_FALSE(Preferences::strideLength.range.contains(std::nan("")));
}

}  // namespace
}  // namespace oskavel
