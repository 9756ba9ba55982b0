#include "settings/ChairsTabTexts.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

using Check = Engine::Check;
using Seen = ChairsTabTexts::SeenCheck;

// Naming function handed to describe and summary. "A" has a name of its own, "Office", while "B"
// becomes "Oskavel B", so expected texts show which serial was looked up.
std::string named(const std::string& serial) {
  return serial == "A" ? "Office" : "Oskavel " + serial;
}

TEST(ChairsTabTexts, TheListKeyNamesEveryShownPart) {
  // The key joins serial, label, flag and version with "|" and separates chairs with a comma. The
  // label is the third field: chair B has no second field, yet its key still says "Oskavel".
  const std::vector<SavedChair> chairs{
      {"A", "Office", "Office", true, "2.4.1"},
      {"B", std::nullopt, "Oskavel", false, std::nullopt},
  };
  // A missing version leaves its part empty but keeps the separator, hence the trailing "|" for
  // chair B.
  EXPECT_EQ(ChairsTabTexts::listKey(chairs), "A|Office|true|2.4.1,B|Oskavel|false|");
  EXPECT_EQ(ChairsTabTexts::listKey({}), "");
  auto renamed = chairs;
  // Only the label differs from the original list, so a key that left it out would compare equal
  // here.
  renamed[1].label = "Home";
  EXPECT_NE(ChairsTabTexts::listKey(renamed), ChairsTabTexts::listKey(chairs));
  EXPECT_EQ(ChairsTabTexts::rowName(chairs[0]), "\u2713  Office");
  // Without the flag, five spaces stand where the check mark and its two spaces would be.
  EXPECT_EQ(ChairsTabTexts::rowName(chairs[1]), "     Oskavel");
}

TEST(ChairsTabTexts, TheFirmwareLineFollowsTheStatus) {
  EXPECT_EQ(ChairsTabTexts::firmwareLine(true, "2.4.1"), "Firmware 2.4.1");
  EXPECT_EQ(ChairsTabTexts::firmwareLine(true, std::nullopt), "Firmware: reading\u2026");
  // The connection flag decides first: a version that is still known must not show while it is
  // false.
  EXPECT_EQ(ChairsTabTexts::firmwareLine(false, "2.4.1"), "Not connected");
}

TEST(ChairsTabTexts, TheAutoRecenterLineGivesAgeAndResult) {
  // Ages are cut, not rounded: 59.9 gives 59s, 75 gives 1 min and 130 gives 2 min. Angles are
  // rounded to one decimal, so 1.26 reads 1.3, while 0.04 counts as already centered. The huge age
  // ends at the largest signed 64-bit number of seconds, 9223372036854775807, which divided by 60
  // gives the minutes shown.
  const struct {
    bool running;
    // Empty until a first check has been seen, which has a line of its own while running.
    std::optional<Seen> check;
    // An empty line is expected when not running, even though that case carries a check.
    const char* line;
  } cases[] = {
      {true, Seen{59.9, Check::moved(1.26)}, "Auto-recenter 59s ago: moved 1.3\u00B0"},
      {true, Seen{75, Check::moved(0.04)}, "Auto-recenter 1 min ago: already centered"},
      {true, Seen{0, Check::stoodUp()}, "Auto-recenter 0s ago: skipped, stood up"},
      {true, Seen{130, Check::moving()}, "Auto-recenter 2 min ago: skipped, not sitting still"},
      {true, Seen{3, Check::beyondLimits()},
       "Auto-recenter 3s ago: skipped, leaning past its limits (Recenter to reset)"},
      {true, std::nullopt, "Auto-recenter: waiting for the first check"},
      {false, Seen{3, Check::moved(2)}, ""},
      // An age no clock gives is bounded, never cast out of range.
      {true, Seen{1e300, Check::stoodUp()},
       "Auto-recenter 153722867280912930 min ago: skipped, stood up"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChairsTabTexts::autoRecenterLine(c.running, c.check), c.line);
  }
}

TEST(ChairsTabTexts, EveryImportResultHasItsText) {
  // Both mismatch cases expect the same text, so the two extra arguments must not alter the
  // wording. A failure's reason is appended as it comes, including its own full stop.
  const struct {
    KeyImportResult result;
    const char* text;
  } cases[] = {
      {KeyImportResult::verified("A"), "Keys for Office saved and verified. You're all set."},
      {KeyImportResult::savedUnverified("B"),
       "Keys for Oskavel B saved. They'll be checked the next time this Oskavel is connected."},
      {KeyImportResult::mismatch("A", false, std::nullopt),
       "These keys don't match the connected Oskavel. Nothing was saved. Check that you "
       "copied the keys listed under this Oskavel's serial number."},
      {KeyImportResult::mismatch("A", true, false),
       "These keys don't match the connected Oskavel. Nothing was saved. Check that you "
       "copied the keys listed under this Oskavel's serial number."},
      {KeyImportResult::failed("The disk is full."), "Could not save the keys: The disk is full."},
      {KeyImportResult::noSerial(),
       "Connect Oskavel first so the app can read its serial number, or paste the keys including "
       "the SN= line."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChairsTabTexts::describe(c.result, named), c.text);
  }
}

TEST(ChairsTabTexts, ASummaryCountsTheSavedAndTellsEachOtherTextOnce) {
  // The reason "bad" has no full stop, and none is added.
  const std::string failed = "Could not save the keys: bad";
  // One unverified and one verified result make 2 saved of 4. The two equal failures collapse into
  // one paragraph, and paragraphs keep the order of first appearance: failure, then verified. The
  // unverified result adds no paragraph, since the opening sentences already cover it.
  EXPECT_EQ(ChairsTabTexts::summary(
                {KeyImportResult::savedUnverified("B"), KeyImportResult::failed("bad"),
                 KeyImportResult::verified("A"), KeyImportResult::failed("bad")},
                named),
            "Saved the keys for 2 of 4 Oskavels. Each one appears under Saved Oskavels once it's "
            "plugged into this computer.\n\n" +
                failed + "\n\nKeys for Office saved and verified. You're all set.");
  // With unverified results alone, the opening paragraph is the whole text, with no blank lines
  // after it.
  EXPECT_EQ(
      ChairsTabTexts::summary(
          {KeyImportResult::savedUnverified("B"), KeyImportResult::savedUnverified("C")}, named),
      "Saved the keys for 2 of 2 Oskavels. Each one appears under Saved Oskavels once it's "
      "plugged into this computer.");
}

TEST(ChairsTabTexts, TheImportDialogNamesTheKeyServer) {
  EXPECT_EQ(ChairsTabTexts::importInformative("keys.example.org"),
            "Each Oskavel has its own two keys. Oskavel normally gets them from keys.example.org "
            "by itself. If that doesn't work, ask Varnel for the keys for this Oskavel's serial "
            "number.\n\nPaste them below, or choose the file.");
  EXPECT_EQ(ChairsTabTexts::importInformative(""),
            "Each Oskavel has its own two keys: ask Varnel for the keys for this Oskavel's serial "
            "number.\n\nPaste them below, or choose the file.")
      << "without a key server, nothing promises one";
  EXPECT_EQ(ChairsTabTexts::renameMessage("Office"), "Rename \u201COffice\u201D");
  EXPECT_EQ(ChairsTabTexts::forgetMessage("Office"), "Forget \u201COffice\u201D?");
}

}  // namespace
}  // namespace oskavel
