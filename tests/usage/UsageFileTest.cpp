/*
 * Checks the usage file from its text up to the log that keeps it. The first tests decode and
 * encode JSON text: what is required, what is optional and what is dropped. The rest drive a
 * UsageLog over a file in a temporary directory through counting, saving and loading again. They
 * cover saves that change nothing, saves that fail, and a file that cannot be read, which is set
 * aside before a new one is written.
 */
#include "usage/UsageFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/DataFile.h"
#include "support/common/TempDir.h"
#include "usage/UsageLog.h"

namespace oskavel {
namespace {

using namespace std::chrono;

// A fixed offset of zero keeps the days in these tests apart from the time zone of the machine.
std::shared_ptr<const Calendar> utc() {
  return Calendar::withOffset(0);
}

// Noon in UTC on the day that the sample text describes. Adding 24 hours gives noon of the next
// day.
const UsageLog::Date today = UsageLog::Date(sys_days(year{2024} / 3 / 10)) + hours(12);

// The day with all its required keys. The cases cut and swap pieces of this exact text, so a
// change in spacing or order here has to be made there too.
const char* dayObject =
    R"({"day":"2024-03-10","connectedSeconds":10.5,"activeSeconds":70,"gameSeconds":0,)"
    R"("scrolls":3,"zooms":1,"clicks":2,"sessions":1,"launches":{"manual":1},"crashed":false,)"
    R"("serials":["AB12"],"networkSeconds":{"fp":10},"remindersSent":0,"remindersOpened":0})";

// A whole file around one day. `extra` goes in just before the last brace, so it has to bring its
// own leading comma.
std::string fileWith(const std::string& days, const std::string& extra = "") {
  return R"({"days":{"2024-03-10":)" + days +
         R"(},"history":{"2024-03-10":{"activeMinutes":1.5,"gameMinutes":0,"scrolls":3}},)"
         R"("sightings":{"fp":{"firstDay":"2024-03-01","lastDay":"2024-03-10","daysSeen":2,)"
         R"("chairDays":1}},"reminderDays":["2024-03-09"],"chairMarks":["fp|2024-03-10"])" +
         extra + "}";
}

// Changes the first place where `from` occurs. If it does not occur, find gives npos and
// std::string::replace throws, so a case whose piece no longer matches fails instead of testing
// the unchanged text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(UsageFileTest, DecodeIsStrictAboutRequiredKeysAndKinds) {
  struct Case {
    const char* name;
    std::string text;
    bool readable;
  };
  // Unknown keys are passed over, and null in an optional key counts as absent. Counts may be
  // written as 3.0 but not as 2.5 or "2". One bad value anywhere makes the whole text unreadable;
  // no part of it is kept. The changes are made in the day before it is wrapped, so "scrolls":3
  // there is the day's and not the one in the history.
  const Case cases[] = {
      {"complete", fileWith(dayObject), true},
      {"unknown key", fileWith(dayObject, R"(,"future":[1,2])"), true},
      {"optional keys null", fileWith(dayObject, R"(,"sentThrough":null,"score":null)"), true},
      {"whole float as count", fileWith(replaced(dayObject, R"("scrolls":3)", R"("scrolls":3.0)")),
       true},
      {"day without remindersOpened", fileWith(replaced(dayObject, R"(,"remindersOpened":0)", "")),
       false},
      {"required key null", fileWith(replaced(dayObject, R"("zooms":1)", R"("zooms":null)")),
       false},
      {"count as text", fileWith(replaced(dayObject, R"("clicks":2)", R"("clicks":"2")")), false},
      {"fractional count", fileWith(replaced(dayObject, R"("clicks":2)", R"("clicks":2.5)")),
       false},
      {"crashed as number", fileWith(replaced(dayObject, R"("crashed":false)", R"("crashed":0)")),
       false},
      {"serial not text", fileWith(replaced(dayObject, R"(["AB12"])", "[12]")), false},
      {"optional of wrong kind", fileWith(dayObject, R"(,"score":"high")"), false},
      {"missing history", replaced(fileWith(dayObject), R"("history")", R"("historia")"), false},
      {"not an object", "[]", false},
      {"not JSON", "{\"days\":", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UsageFile::decode(c.text).has_value(), c.readable);
  }
}

TEST(UsageFileTest, OptionalKeysAreWrittenOnlyWhenPresent) {
  // The null is read as absent, and the text written next has no such key at all.
  auto stored = UsageFile::decode(fileWith(dayObject, R"(,"sentThrough":null)"));
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->sentThrough);
  nlohmann::json written = nlohmann::json::parse(UsageFile::encode(*stored));
  EXPECT_FALSE(written.contains("sentThrough"));
  EXPECT_FALSE(written.contains("score"));
  EXPECT_FALSE(written.contains("scoreDay"));
  // 7.25 has an exact binary form, so it can be compared for equality after the trip through text.
  stored->score = 7.25;
  written = nlohmann::json::parse(UsageFile::encode(*stored));
  EXPECT_EQ(written["score"], 7.25);
  EXPECT_EQ(UsageFile::decode(UsageFile::encode(*stored)), stored);
}

TEST(UsageFileTest, UnknownKeysAreNotWrittenBackAndOutputIsCompact) {
  TempDir dir;
  auto path = dir.path() / "usage.json";
  DataFile::writeAtomically(path, fileWith(dayObject, R"(,"future":1)"));
  UsageLog log(path, utc());
  // Shows that the file was read; a log that started empty would also write a text without
  // "future".
  EXPECT_EQ(log.today(today).scrolls, 3);
  // Nothing was counted, but the encoded text lacks the unknown key and so differs from the file,
  // which makes this save write.
  log.save();
  std::string text = *DataFile::read(path);
  EXPECT_EQ(text.find("future"), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find(": "), std::string::npos);
}

TEST(UsageFileTest, LogRoundTripsThroughItsFile) {
  TempDir dir;
  // The "data" folder does not exist yet, so the save has to make it.
  auto path = dir.path() / "data" / "usage.json";
  UsageLog log(path, utc());
  // The calls below fill different parts of the log over two days, so that the comparison at the
  // end covers more than empty fields.
  log.addTime(12.5, 61, 3, "ab12", today);
  log.count(UsageLog::Count::zoom, today);
  log.launched("update", true, today);
  log.seeNetwork("fp", 10, true, today);
  log.reminderSent(today);
  log.acknowledge(3.5, today + hours(24));
  log.count(UsageLog::Count::scroll, today + hours(24));
  log.save();
  UsageLog reloaded(path, utc());
  EXPECT_EQ(reloaded.stored(), log.stored());
  // The usage data must not be readable by other users.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
}

// Every write goes to a new file renamed into place, so the inode tells a rewrite.
ino_t inodeOf(const std::filesystem::path& path) {
  struct stat status {};
  // 0 stands for a file that is not there; the test below rules it out before it compares.
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(UsageFileTest, ASaveOfTheBytesTheFileHoldsWritesNothing) {
  TempDir dir;
  const auto path = dir.path() / "usage.json";
  {
    UsageLog log(path, utc());
    log.count(UsageLog::Count::click, today);
    log.save();
    const ino_t written = inodeOf(path);
    ASSERT_NE(written, 0u);
    // Two saves with no change between them: the second must leave the same file in place.
    log.save();
    EXPECT_EQ(inodeOf(path), written) << "nothing changed since the last save";
    log.count(UsageLog::Count::click, today);
    log.save();
    // The old file is still there while the new one is written, so the two cannot share a number.
    EXPECT_NE(inodeOf(path), written) << "a change is written";
  }
  // Read after the block, when the first log is gone, so the next comparison is about the reloaded
  // log alone.
  const ino_t before = inodeOf(path);
  UsageLog reloaded(path, utc());
  reloaded.save();
  EXPECT_EQ(inodeOf(path), before) << "the bytes it loaded are the file's already";
  // Both clicks are in the file, the one before the skipped save and the one after it.
  EXPECT_EQ(UsageLog(path, utc()).today(today).clicks, 2);
}

TEST(UsageFileTest, FailingSavesAreReportedUntilOneSucceeds) {
  TempDir dir;
  // A file has the name of the folder that the log needs, so each save fails until it is removed.
  const auto blocked = dir.path() / "folder";
  DataFile::writeAtomically(blocked, "a file where the folder should be");
  UsageLog log(blocked / "usage.json", utc());
  std::vector<std::string> lines;
  // Set before the first save, so that both failures are caught.
  log.saveHealth().setConsole([&](const std::string& line) { lines.push_back(line); });
  log.count(UsageLog::Count::click, today);
  log.save();
  log.save();
  // The system's message for a path that runs through a plain file.
  EXPECT_EQ(log.saveHealth().problem(), "Not a directory");
  EXPECT_EQ(lines.size(), 2u) << "a line for each failed save";
  std::filesystem::remove(blocked);
  // The same log tries again. The click counted while saves failed was kept in memory and is now
  // written, as the reload below shows.
  log.save();
  EXPECT_EQ(log.saveHealth().problem(), std::nullopt);
  EXPECT_EQ(UsageLog(blocked / "usage.json", utc()).stored(), log.stored());
}

TEST(UsageFileTest, UnreadableFileIsMovedAsideBeforeTheFirstSave) {
  TempDir dir;
  auto path = dir.path() / "usage.json";
  // Valid JSON that lacks one required key, so it is decoding that turns it down.
  std::string broken = fileWith(replaced(dayObject, R"(,"remindersOpened":0)", ""));
  DataFile::writeAtomically(path, broken);
  UsageLog log(path, utc());
  // Nothing is taken over from a file that cannot be read in full.
  EXPECT_EQ(log.stored(), UsageLog::Stored{});
  log.count(UsageLog::Count::click, today);
  log.save();
  // Gives the path once; the second call at the end finds nothing left to report.
  const auto keptAside = log.saveHealth().takeKeptAside();
  // By now the file is a good one, so this save must not set anything aside, and the count below
  // stays at 1.
  log.save();

  int asides = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    // rfind with position 0 looks at the start of the name alone, so this is a test for a prefix.
    if (name.rfind("usage.json.unreadable-", 0) == 0) {
      ++asides;
      EXPECT_EQ(DataFile::read(entry.path()), broken);
      EXPECT_EQ(keptAside, entry.path()) << "the user is told where";
    }
  }
  EXPECT_EQ(asides, 1);
  EXPECT_EQ(log.saveHealth().takeKeptAside(), std::nullopt);
  UsageLog reloaded(path, utc());
  EXPECT_EQ(reloaded.today(today).clicks, 1);
  // The old file had 3 scrolls for this day; they are not mixed into the new one.
  EXPECT_EQ(reloaded.today(today).scrolls, 0);
}

TEST(UsageFileTest, ASymlinkLoopInTheFilesPlaceIsSetAsideAndTheSaveSucceeds) {
  TempDir dir;
  auto path = dir.path() / "usage.json";
  // The target is the link's own name, resolved in the link's folder, so following it never ends
  // and opening it fails.
  std::filesystem::create_symlink(path.filename(), path);
  UsageLog log(path, utc());
  log.count(UsageLog::Count::click, today);
  log.save();
  const auto keptAside = log.saveHealth().takeKeptAside();
  ASSERT_TRUE(keptAside.has_value());
  // is_symlink looks at the entry itself, so it shows that the link was moved and not something it
  // points to.
  EXPECT_TRUE(std::filesystem::is_symlink(*keptAside));
  EXPECT_EQ(UsageLog(path, utc()).today(today).clicks, 1);
}

TEST(UsageFileTest, LogWithoutLocationNeverTouchesTheDisk) {
  TempDir dir;
  auto previous = std::filesystem::current_path();
  // With an empty directory as the current one, a file written under a relative path would show up
  // in it.
  std::filesystem::current_path(dir.path());
  UsageLog log(std::nullopt, utc());
  log.count(UsageLog::Count::scroll, today);
  log.save();
  // Put back before the temporary directory goes, and because the current directory is shared by
  // the whole process.
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // Without a file the log still counts in memory.
  EXPECT_EQ(log.today(today).scrolls, 1);
}

TEST(UsageFileTest, MissingFileLoadsEmptyAndIsCreatedOnSave) {
  TempDir dir;
  auto path = dir.path() / "usage.json";
  UsageLog log(path, utc());
  EXPECT_EQ(log.stored(), UsageLog::Stored{});
  // Nothing was counted, but the file does not exist yet, so this save has to write it.
  log.save();
  EXPECT_EQ(UsageFile::decode(*DataFile::read(path)), UsageLog::Stored{});
}

}  // namespace
}  // namespace oskavel
