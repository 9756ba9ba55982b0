/*
 * Checks how firmware versions are kept in the preferences: one string map under a single key,
 * looked up whatever the case of the serial.
 */
#include "chair/controller/FirmwareVersions.h"

#include <gtest/gtest.h>

#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

// Counts the writes that reach the preferences.
class CountingDefaults : public MemoryDefaults {
 public:
  void set(const std::string& key, const PrefValue& value) override {
    ++writes;
    MemoryDefaults::set(key, value);
  }
  int writes = 0;
};

// The second save differs only in the serial's case, so it finds 2.4.1 already there and the count
// stays at 1. Version 2.5 and the new serial then add a write each, making 3.
TEST(FirmwareVersions, VersionsAreKeptByUpperCaseSerialAndWrittenOnlyWhenNew) {
  CountingDefaults defaults;
  FirmwareVersions::save(defaults, "2.4.1", "ab12-cd");
  FirmwareVersions::save(defaults, "2.4.1", "AB12-CD");
  EXPECT_EQ(defaults.writes, 1);
  EXPECT_EQ(FirmwareVersions(defaults).of("Ab12-cD"), "2.4.1");
  FirmwareVersions::save(defaults, "2.5", "ab12-cd");
  FirmwareVersions::save(defaults, "1.0", "other");
  EXPECT_EQ(defaults.writes, 3);
  EXPECT_EQ(defaults.stringMap("firmwareBySerial"),
            (std::map<std::string, std::string>{{"AB12-CD", "2.5"}, {"OTHER", "1.0"}}));
  EXPECT_EQ(FirmwareVersions(defaults).of("missing"), std::nullopt);
}

// A plain string sits where the map belongs; the next save replaces it with a proper map.
TEST(FirmwareVersions, AStoredValueOfAnotherKindReadsAsEmpty) {
  MemoryDefaults defaults;
  defaults.set("firmwareBySerial", std::string("2.4"));
  EXPECT_EQ(FirmwareVersions(defaults).of("AB"), std::nullopt);
  FirmwareVersions::save(defaults, "2.4", "ab");
  EXPECT_EQ(FirmwareVersions(defaults).of("AB"), "2.4");
}

}  // namespace
}  // namespace oskavel
