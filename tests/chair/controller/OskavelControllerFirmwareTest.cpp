/*
 * Covers reading a firmware version out of a line of text and keeping it per chair serial. The
 * saving and reading calls share one string map in the preferences, so the tests look at both the
 * map and the number of writes.
 */
#include <gtest/gtest.h>

#include "chair/controller/OskavelController.h"
#include "platform/fake/MemoryDefaults.h"

namespace oskavel {
namespace {

TEST(OskavelControllerFirmware, ParseFirmwareTakesTheFirstWordAfterIt) {
  struct Case {
    const char* line;
    std::optional<std::string> version;
  };
  // The word matches in either case, even inside "iFIRMWARE". Separators before the version and
  // punctuation after it are dropped, so "3.0." gives "3.0"; if only separators follow, there is
  // no version.
  const Case cases[] = {
      {"Firmware 2.4.1", "2.4.1"},     {"Varnel Controller Firmware 2.4.1, build 77", "2.4.1"},
      {"iFIRMWARE   3.0.", "3.0"},     {"firmware\t1.2b\r", "1.2b"},
      {"Firmware ,, 5.1", "5.1"},      {"Firmware", std::nullopt},
      {"Firmware   ", std::nullopt},   {"Firmware .,", std::nullopt},
      {"Version 2.4.1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(OskavelController::parseFirmware(c.line), c.version);
  }
}

// Counts the writes that reach the preferences.
class CountingDefaults : public MemoryDefaults {
 public:
  void set(const std::string& key, const PrefValue& value) override {
    ++writes;
    MemoryDefaults::set(key, value);
  }
  int writes = 0;
};

TEST(OskavelControllerFirmware, VersionsAreKeptByUpperCaseSerialAndWrittenOnlyWhenNew) {
  CountingDefaults defaults;
  OskavelController::saveFirmware(defaults, "2.4.1", "ab12-cd");
  OskavelController::saveFirmware(defaults, "2.4.1", "AB12-CD");
  EXPECT_EQ(defaults.writes, 1);
  EXPECT_EQ(OskavelController::savedFirmware(defaults, "Ab12-cD"), "2.4.1");
  OskavelController::saveFirmware(defaults, "2.5", "ab12-cd");
  OskavelController::saveFirmware(defaults, "1.0", "other");
  // One write for the first save, none for the same version under another spelling, one for 2.5
  // and one for OTHER make 3.
  EXPECT_EQ(defaults.writes, 3);
  EXPECT_EQ(defaults.stringMap("firmwareBySerial"),
            (std::map<std::string, std::string>{{"AB12-CD", "2.5"}, {"OTHER", "1.0"}}));
  EXPECT_EQ(OskavelController::savedFirmware(defaults, "missing"), std::nullopt);
}

TEST(OskavelControllerFirmware, AStoredValueOfAnotherKindReadsAsEmpty) {
  MemoryDefaults defaults;
  // A plain string sits where the map belongs. It must not break reading, and the next save
  // replaces it.
  defaults.set("firmwareBySerial", std::string("2.4"));
  EXPECT_EQ(OskavelController::savedFirmware(defaults, "AB"), std::nullopt);
  OskavelController::saveFirmware(defaults, "2.4", "ab");
  EXPECT_EQ(OskavelController::savedFirmware(defaults, "AB"), "2.4");
}

}  // namespace
}  // namespace oskavel
