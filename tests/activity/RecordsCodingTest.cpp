/*
 * Checks the JSON form of the records: what is written, what is read back and what is refused.
 * Most tests send a record through SyncWire::encode and SyncWire::decode and compare it with the
 * start, or feed decode a text with one thing wrong. Both calls report failure with an empty
 * result. Optional values are left out of the text when absent, and figures that JSON has no form
 * for stop the whole record from being written.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "activity/ChairDay.h"
#include "activity/ChairSession.h"
#include "activity/PairedDevice.h"
#include "activity/SyncWire.h"

namespace oskavel {
namespace {

// The fractions 12.5 and 2.5 are exact in binary, so the tests can compare them with plain
// equality.
const char* minuteJSON =
    R"({"minute":29000000,"connected":60,"active":12.5,"game":0,"steps":4,"meters":2.5,"rev":2})";

TEST(RecordsCodingTest, MinuteRoundTripsWithItsFieldNames) {
  auto minute = SyncWire::decode<ChairMinute>(minuteJSON);
  ASSERT_TRUE(minute);
  EXPECT_EQ(minute->minute, 29000000);
  EXPECT_EQ(minute->active, 12.5);
  EXPECT_EQ(minute->meters, 2.5);
  // A minute's start is its number times 60, in seconds.
  EXPECT_EQ(minute->start(), Date{29000000.0 * 60});
  EXPECT_EQ(minute->moving(), 12.5);
  auto text = SyncWire::encode(*minute);
  ASSERT_TRUE(text);
  // Both sides are parsed first, so a difference in spacing alone does not fail the test.
  EXPECT_EQ(Json::parse(*text), Json::parse(minuteJSON));
  EXPECT_EQ(SyncWire::decode<ChairMinute>(*text), minute);
}

// Number checks go by value, not spelling: 2.0 is accepted as a whole number and 1.5 is not.
// 18446744073709551615 fits 64 bits only without a sign, so it has to be refused and not wrapped
// round to a negative minute.
TEST(RecordsCodingTest, RequiredAndOptionalKeysAreCheckedStrictly) {
  struct Case {
    const char* name;
    const char* json;
    bool readable;
  } cases[] = {
      {"without meters", R"({"minute":1,"connected":1,"active":0,"game":0,"steps":0,"rev":0})",
       true},
      {"meters null is absent",
       R"({"minute":1,"connected":1,"active":0,"game":0,"steps":0,"meters":null,"rev":0})", true},
      {"without rev", R"({"minute":1,"connected":1,"active":0,"game":0,"steps":0})", false},
      {"steps as text", R"({"minute":1,"connected":1,"active":0,"game":0,"steps":"3","rev":0})",
       false},
      {"minute with a fraction",
       R"({"minute":1.5,"connected":1,"active":0,"game":0,"steps":0,"rev":0})", false},
      {"whole number written as float",
       R"({"minute":2.0,"connected":1,"active":0,"game":0,"steps":0,"rev":0})", true},
      {"integer beyond 64 bits",
       R"({"minute":18446744073709551615,"connected":1,"active":0,"game":0,"steps":0,"rev":0})",
       false},
      {"unknown keys are ignored",
       R"({"minute":1,"connected":1,"active":0,"game":0,"steps":0,"rev":0,"x":[1]})", true},
      {"not an object", "[1,2]", false},
      {"not JSON", "{minute", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SyncWire::decode<ChairMinute>(c.json).has_value(), c.readable) << c.name;
  }
}

TEST(RecordsCodingTest, SessionKeysAndTotals) {
  // The shared part leaves out serial, estimator and seq, so each text below can add or omit them
  // one by one.
  const std::string base =
      R"("id":"a","start":100.25,"end":220.5,"minutes":[)" + std::string(minuteJSON) + "]";
  auto withSerial = SyncWire::decode<ChairSession>(
      "{" + base + R"(,"serial":"AB12","estimator":"leg-travel/3","seq":7})");
  ASSERT_TRUE(withSerial);
  EXPECT_EQ(withSerial->serial, "AB12");
  EXPECT_EQ(withSerial->start, Date{100.25});
  EXPECT_DOUBLE_EQ(withSerial->duration(), 120.25);
  EXPECT_EQ(withSerial->steps(), 4);
  EXPECT_DOUBLE_EQ(withSerial->meters(), 2.5);
  EXPECT_DOUBLE_EQ(withSerial->moving(), 12.5);

  auto withoutSerial = SyncWire::decode<ChairSession>("{" + base + R"(,"estimator":"e","seq":7})");
  ASSERT_TRUE(withoutSerial);
  EXPECT_FALSE(withoutSerial->serial);
  auto text = SyncWire::encode(*withoutSerial);
  ASSERT_TRUE(text);
  // An absent serial must leave no key behind, not even one with null.
  EXPECT_EQ(text->find("serial"), std::string::npos);
  EXPECT_EQ(SyncWire::decode<ChairSession>(*text), withoutSerial);

  // Unlike the serial, estimator and seq are required: without either one the session is not read.
  EXPECT_FALSE(SyncWire::decode<ChairSession>("{" + base + R"(,"seq":7})"));
  EXPECT_FALSE(SyncWire::decode<ChairSession>("{" + base + R"(,"estimator":"e"})"));

  // A session without minutes sums to zero everywhere.
  ChairSession empty;
  EXPECT_EQ(empty.connected() + empty.active() + empty.game() + empty.moving() + empty.meters(), 0);
  EXPECT_EQ(empty.steps(), 0);
}

// One bad figure in one minute is enough to make encode refuse the session. Once both spoiled
// fields hold ordinary numbers again, the same object can be written.
TEST(RecordsCodingTest, FiguresThatAreNotFiniteAreNeverWritten) {
  ChairSession session{"a", std::nullopt, Date{1}, Date{2}, {ChairMinute(1)}, "e", 1};
  session.minutes[0].active = std::nan("");
  EXPECT_FALSE(session.isFinite());
  EXPECT_FALSE(SyncWire::encode(session));
  session.minutes[0].active = 1;
  session.minutes[0].meters = INFINITY;
  EXPECT_FALSE(SyncWire::encode(session));
  session.minutes[0].meters = 1;
  EXPECT_TRUE(session.isFinite());
  EXPECT_TRUE(SyncWire::encode(session));
}

TEST(RecordsCodingTest, DayAndPairedDeviceRoundTrip) {
  ChairDay day{"2025-03-05", Date{1741132800}, 10, 5, 1, 3, 0.5, 2};
  EXPECT_EQ(SyncWire::decode<ChairDay>(SyncWire::encode(day).value()), day);
  // Five seconds of moving are too few for a used day.
  EXPECT_FALSE(day.used());

  PairedDevice device{"phone-1", "Anna's phone", std::string(64, 'a'), Date{1700000000.5},
                      std::nullopt};
  auto text = SyncWire::encode(device).value();
  // A device that has never synced has no lastSync key; once the date is set, it must survive the
  // round trip too.
  EXPECT_EQ(text.find("lastSync"), std::string::npos);
  EXPECT_EQ(SyncWire::decode<PairedDevice>(text), device);
  device.lastSync = Date{1700000100};
  EXPECT_EQ(SyncWire::decode<PairedDevice>(SyncWire::encode(device).value()), device);
  // The long text field and its key are missing here, so the record is refused even though id,
  // name and pairedAt are present.
  EXPECT_FALSE(SyncWire::decode<PairedDevice>(R"({"id":"x","name":"n","pairedAt":1})"));
}

}  // namespace
}  // namespace oskavel
