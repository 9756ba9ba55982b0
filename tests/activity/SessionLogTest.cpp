/*
 * Exercises SessionLog from single feeds up to files on disk. Feeds and inserts change the log in
 * memory and stamp the touched session with the log's next number; paging, day sums and span
 * queries read it back, mostly on logs without a path. The file tests then ask for a save, wait
 * for it with flush, because the writing happens on another thread, and open a second log on the
 * same path to see what a new start would load. Times are passed in by hand, so results do not
 * depend on the machine's clock.
 */
#include "activity/SessionLog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <set>

#include "activity/SessionJournal.h"
#include "support/common/ReadFile.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

// 2025-03-05 12:00:05 UTC.
constexpr double noon = 1741176005;

// Activity is always half the connected time, and the default serial is in lower case so that
// tests also see it stored in upper case.
bool recordAt(SessionLog& log, double at, double connected = 10,
              std::optional<std::string> serial = std::string("ab1"), int64_t steps = 0,
              double meters = 0) {
  return log.record(connected, connected / 2, 0, steps, meters, serial, "leg-travel/3", Date{at});
}

// A finished session without minutes. Its number is 0 because insert stamps its own.
ChairSession storedSession(double start, double end, std::string id = "x") {
  return ChairSession{std::move(id), "AB1", Date{start}, Date{end}, {}, "e", 0};
}

TEST(SessionLogTest, FeedsWithoutConnectedTimeOrWithFiguresJSONCannotHoldChangeNothing) {
  // Without a path the log has no file, so flush has nothing to wait for and reports success.
  SessionLog log(std::nullopt);
  const double nan = std::nan("");
  EXPECT_FALSE(log.record(0, 5, 0, 3, 1, "A", "e", Date{noon}));
  EXPECT_FALSE(log.record(nan, 5, 0, 3, 1, "A", "e", Date{noon}));
  EXPECT_FALSE(log.record(10, nan, 0, 3, 1, "A", "e", Date{noon}));
  EXPECT_FALSE(log.record(10, 5, INFINITY, 3, 1, "A", "e", Date{noon}));
  EXPECT_FALSE(log.record(10, 5, 0, 3, nan, "A", "e", Date{noon}));
  EXPECT_FALSE(log.record(10, 5, 0, 3, 1, "A", "e", Date{nan}));
  EXPECT_EQ(log.seq(), 0);
  EXPECT_TRUE(log.all().empty());
  EXPECT_TRUE(log.flush());  // nothing dirty
}

TEST(SessionLogTest, FirstRecordOpensASessionEndingNow) {
  SessionLog log(std::nullopt);
  ASSERT_TRUE(recordAt(log, noon));
  auto all = log.all();
  ASSERT_EQ(all.size(), 1u);
  const auto& s = all[0];
  // The feed tells of the ten seconds just past, so the session begins that long before the feed's
  // time.
  EXPECT_EQ(s.start, Date{noon - 10});
  EXPECT_EQ(s.end, Date{noon});
  EXPECT_EQ(s.serial, "AB1");
  EXPECT_EQ(s.estimator, "leg-travel/3");
  EXPECT_EQ(s.id.size(), 36u);
  // The id must be in lower case throughout: it has to equal its own lower-cased copy.
  EXPECT_EQ(s.id, [&] {
    std::string lower = s.id;
    for (char& c : lower)
      c = static_cast<char>(std::tolower(c));
    return lower;
  }());
  ASSERT_EQ(s.minutes.size(), 1u);
  // Minutes are numbered from the epoch in whole minutes: 1741176005 / 60 is 29019600.08, stored
  // as 29019600.
  EXPECT_EQ(s.minutes[0].minute, static_cast<int64_t>(noon / 60));
  EXPECT_EQ(s.minutes[0].connected, 10);
  EXPECT_EQ(s.seq, 1);
  EXPECT_EQ(log.seq(), 1);
}

TEST(SessionLogTest, TicksWithinAMinuteSumAndTheNextMinuteAppends) {
  SessionLog log(std::nullopt);
  recordAt(log, noon);
  recordAt(log, noon + 10);
  // The log's start time is five seconds past the minute, so 55 more reach the next one exactly,
  // and a time on the boundary belongs to the minute it opens.
  recordAt(log, noon + 55);  // 12:01:00, the next minute
  auto s = log.all().at(0);
  ASSERT_EQ(s.minutes.size(), 2u);
  EXPECT_EQ(s.minutes[0].connected, 20);
  EXPECT_EQ(s.minutes[0].active, 10);
  EXPECT_EQ(s.minutes[1].connected, 10);
  // Three feeds give the session the number 3, even though it holds only two minutes.
  EXPECT_EQ(s.seq, 3);
}

// The gap is measured from the session's last feed, and 130 s still belongs to it. A new session
// begins as long before the feed as the feed's connected time, at most 60 s: a 90 s feed at noon +
// 300 starts it at noon + 240, not noon + 210. Serials are compared without regard to case, and
// empty text counts as no serial.
TEST(SessionLogTest, SessionBoundariesFollowTheGapAndTheSerial) {
  struct Case {
    const char* name;
    double after;
    double connected;
    std::optional<std::string> first;
    std::optional<std::string> second;
    size_t sessions;
    double newStartBeforeNow;
  } cases[] = {
      {"130 s after the end continues", 130, 10, "AB1", "AB1", 1, 0},
      {"131 s after the end opens a new one", 131, 10, "AB1", "AB1", 2, 10},
      {"a long feed starts at most 60 s back", 300, 90, "AB1", "AB1", 2, 60},
      {"lower then upper case is one chair", 10, 10, "ab1", "AB1", 1, 0},
      {"a serial then none is a new session", 10, 10, "AB1", std::nullopt, 2, 10},
      {"none then a serial is a new session", 10, 10, std::nullopt, "AB1", 2, 10},
      {"empty text is no serial", 10, 10, std::string(), std::nullopt, 1, 0},
      {"another chair", 10, 10, "AB1", "CD2", 2, 10},
  };
  for (const auto& c : cases) {
    SessionLog log(std::nullopt);
    recordAt(log, noon, 10, c.first);
    recordAt(log, noon + c.after, c.connected, c.second);
    auto all = log.all();
    ASSERT_EQ(all.size(), c.sessions) << c.name;
    if (c.sessions == 2) {
      EXPECT_EQ(all[1].start, Date{noon + c.after - c.newStartBeforeNow}) << c.name;
      // Opening a new session leaves the old one's number as it was, so a reader that already has
      // the old session is not sent it again.
      EXPECT_EQ(all[0].seq, 1) << c.name;
      EXPECT_EQ(all[1].seq, 2) << c.name;
    } else {
      EXPECT_EQ(all[0].end, Date{noon + c.after}) << c.name;
    }
  }
  // The table compares counts only, so the serial that is kept after mixed spellings is checked
  // here.
  SessionLog log(std::nullopt);
  recordAt(log, noon, 10, "ab1");
  recordAt(log, noon + 10, 10, "AB1");
  EXPECT_EQ(log.all().at(0).serial, "AB1");
}

// Metres stay unset until a feed brings steps or metres: three steps without distance store 0.0,
// while a feed with neither stores nothing. A negative step count is dropped and does not raise
// the revision, so it looks just like a feed without steps.
TEST(SessionLogTest, StepsAndMetresRaiseTheRevision) {
  struct Case {
    int64_t steps;
    double meters;
    int64_t expectSteps;
    std::optional<double> expectMeters;
    int64_t expectRev;
  } cases[] = {
      {0, 0, 0, std::nullopt, 0},
      {3, 0, 3, 0.0, 1},
      {0, 1.5, 0, 1.5, 1},
      {-2, 0, 0, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SessionLog log(std::nullopt);
    recordAt(log, noon, 10, "A", c.steps, c.meters);
    auto m = log.all().at(0).minutes.at(0);
    EXPECT_EQ(m.steps, c.expectSteps);
    EXPECT_EQ(m.meters, c.expectMeters);
    EXPECT_EQ(m.rev, c.expectRev);
  }
}

TEST(SessionLogTest, ChangesPageBySequenceNumber) {
  SessionLog log(std::nullopt);
  // Sessions stamped 5, 7 and 9 in a log whose number reaches 12.
  for (int i = 1; i <= 12; ++i) {
    if (i == 5 || i == 7 || i == 9) {
      // These land on rounds 5, 7 and 9, so each insert gets its round as its number.
      log.insert(storedSession(noon + i * 1000, noon + i * 1000 + 60, std::to_string(i)));
    } else {
      // Raises the log's number without adding sessions: insert and forget is not
      // possible, so keep one scratch session that is re-stamped each time.
      log.record(10, 0, 0, 0, 0, "SCRATCH", "e", Date{noon + 100000});
    }
  }
  // Drop the scratch session from the view: it carries seq 12.
  auto pageAll = log.changes(0, 100);
  ASSERT_EQ(pageAll.sessions.size(), 4u);
  EXPECT_EQ(pageAll.sessions[0].seq, 5);
  EXPECT_EQ(pageAll.sessions[1].seq, 7);
  EXPECT_EQ(pageAll.sessions[2].seq, 9);
  EXPECT_EQ(pageAll.sessions[3].seq, 12);
  EXPECT_EQ(pageAll.seq, 12);
  EXPECT_FALSE(pageAll.more);

  // The given number is excluded: session 7 itself is not sent again.
  auto after7 = log.changes(7);
  ASSERT_EQ(after7.sessions.size(), 2u);
  EXPECT_EQ(after7.sessions[0].seq, 9);
  EXPECT_EQ(after7.seq, 12);

  // A page cut short reports the number of its last session, 7, and not the log's 12. Asking again
  // from 7 then continues with 9; with 12 the sessions between would be skipped.
  auto firstTwo = log.changes(0, 2);
  ASSERT_EQ(firstTwo.sessions.size(), 2u);
  EXPECT_EQ(firstTwo.seq, 7);
  EXPECT_TRUE(firstTwo.more);

  auto none = log.changes(12);
  EXPECT_TRUE(none.sessions.empty());
  EXPECT_EQ(none.seq, 12);
  EXPECT_FALSE(none.more);

  // A reader ahead of the log gets the log's own number back, not its 40.
  auto beyond = log.changes(40);
  EXPECT_EQ(beyond.seq, 12);
  EXPECT_FALSE(beyond.more);

  // An empty page must not move the reader forward, so its 3 comes back and more stays true.
  auto zero = log.changes(3, 0);
  EXPECT_TRUE(zero.sessions.empty());
  EXPECT_EQ(zero.seq, 3);
  EXPECT_TRUE(zero.more);
}

TEST(SessionLogTest, PagingWalksEveryChangeOnce) {
  SessionLog log(std::nullopt);
  // The sessions lie 600 s apart and are inserted in order, so they get the numbers 1 to 250.
  for (int i = 0; i < 250; ++i) {
    log.insert(storedSession(noon + i * 600, noon + i * 600 + 60, std::to_string(i)));
  }
  int64_t since = 0;
  std::vector<size_t> sizes;
  std::set<std::string> seen;
  for (bool more = true; more;) {
    // Without a limit a page holds up to 100 sessions, so 250 come as 100, 100 and 50. The page's
    // number is the next starting point.
    auto page = log.changes(since);
    sizes.push_back(page.sessions.size());
    for (const auto& s : page.sessions) {
      // The set refuses an id it already holds, so a session sent twice fails here.
      EXPECT_TRUE(seen.insert(s.id).second);
    }
    since = page.seq;
    more = page.more;
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{100, 100, 50}));
  EXPECT_EQ(since, 250);
}

// The age is taken from a session's end and measured back from the feed's time. One that ended
// exactly 400 days before is kept, one second more and it goes.
TEST(SessionLogTest, PruningDropsSessionsEndedMoreThan400DaysAgo) {
  const double keep = 400.0 * 86400;
  SessionLog log(std::nullopt);
  log.insert(storedSession(noon - keep - 100, noon - keep - 1, "old"));
  log.insert(storedSession(noon - keep - 50, noon - keep, "edge"));
  log.insert(storedSession(noon - 1000, noon - 900, "recent"));
  const int64_t before = log.seq();
  recordAt(log, noon, 10, "NEW");
  auto all = log.all();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].id, "edge");
  EXPECT_EQ(all[1].id, "recent");
  // Only the feed raises the number; dropping an old session takes none of its own.
  EXPECT_EQ(log.seq(), before + 1);
}

TEST(SessionLogTest, InsertPlacesByStartAndStampsTheNewNumber) {
  SessionLog log(std::nullopt);
  log.insert(storedSession(100, 200, "a"));
  log.insert(storedSession(500, 600, "c"));
  auto middle = storedSession(300, 400, "b");
  // A number brought along is ignored. As the third insert the session is stamped 3, since readers
  // page by the log's own numbering.
  middle.seq = 999;
  EXPECT_TRUE(log.insert(middle));
  log.insert(storedSession(300, 350, "b2"));  // equal start goes after
  auto all = log.all();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1].id, "b");
  EXPECT_EQ(all[1].seq, 3);
  EXPECT_EQ(all[2].id, "b2");
  EXPECT_EQ(all[3].id, "c");

  auto broken = storedSession(700, 800, "nan");
  // One NaN in a minute refuses the whole session, as JSON has no way to write it, and the log's
  // number stays at 4.
  broken.minutes.push_back(ChairMinute(12));
  broken.minutes[0].connected = std::nan("");
  EXPECT_FALSE(log.insert(broken));
  EXPECT_EQ(log.seq(), 4);
}

TEST(SessionLogTest, SessionsTouchingTheSpanIncludeItsEdges) {
  SessionLog log(std::nullopt);
  log.insert(storedSession(100, 200, "ends-at-from"));
  log.insert(storedSession(300, 400, "starts-at-to"));
  log.insert(storedSession(401, 500, "after"));
  log.insert(storedSession(10, 199, "before"));
  // A session counts when it ends at or after the first time and starts at or before the second.
  // The one ending at 199 and the one starting at 401 miss by a second.
  auto found = log.sessions(Date{200}, Date{300});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "ends-at-from");
  EXPECT_EQ(found[1].id, "starts-at-to");
}

TEST(SessionLogTest, DaysSumTheLastDaysOfTheLog) {
  SessionLog log(std::nullopt);
  // A fixed offset of zero keeps the day boundaries independent of the time zone of the machine
  // that runs the test.
  auto utc = Calendar::withOffset(0);
  recordAt(log, noon - 86400, 10, "A", 5, 3);
  recordAt(log, noon, 10, "A", 2, 1);
  recordAt(log, noon + 10, 10, "A", 2, 1);
  auto days = log.days(2, Date{noon + 20}, *utc);
  ASSERT_EQ(days.size(), 2u);
  // The days come oldest first: yesterday's 5 steps, then today's two feeds of 2 each, which form
  // a single session.
  EXPECT_EQ(days[0].steps, 5);
  EXPECT_EQ(days[1].steps, 4);
  EXPECT_EQ(days[1].connected, 20);
  EXPECT_EQ(days[1].sessions, 1);
}

TEST(SessionLogTest, SaveWritesOnlyAfterAChangeAndLoadsBack) {
  TempDir dir;
  // The data folder does not exist yet, so the first real save has to create it.
  const auto path = dir.path() / "data" / "sessions.json";
  {
    SessionLog log(path);
    log.save();
    EXPECT_TRUE(log.flush());
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing changed, nothing written
    recordAt(log, noon, 10, "A", 3, 1.5);
    log.save();
    EXPECT_TRUE(log.flush());
    ASSERT_TRUE(std::filesystem::exists(path));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "nothing but this program reads it";
    const std::string written = readFile(path);
    log.save();
    EXPECT_TRUE(log.flush());
    // The second save had nothing to write.
    EXPECT_EQ(readFile(path), written);
    // With no file there was nothing for a journal to continue, so the first save wrote the file
    // itself.
    EXPECT_FALSE(std::filesystem::exists(SessionJournal::beside(path)));
    recordAt(log, noon + 10, 10, "A");
    log.save();
  }  // the log finishes its save before it goes
  SessionLog again(path);
  // Number 2 can only come from the last save, which the test did not wait for: it shows that the
  // destructor did.
  EXPECT_EQ(again.seq(), 2);
  auto all = again.all();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].minutes.at(0).steps, 3);
  EXPECT_EQ(all[0].minutes.at(0).connected, 20);
}

TEST(SessionLogTest, ASaveWritesTheLogAsItStoodWhenAsked) {
  TempDir dir;
  const auto path = dir.path() / "sessions.json";
  SessionLog log(path);
  for (int round = 1; round <= 20; ++round) {
    recordAt(log, noon + round * 10, 10, "A");
    log.save();
    // Recorded after the save was asked for, so it must not slip into that save even if the
    // writing has not begun. In round 3 the disk holds number 5 and the end noon + 30, while the
    // log in memory is already at 6.
    recordAt(log, noon + round * 10 + 5, 10, "A");  // while the write may be running
    log.flush();
    // What is on disk (the file and the open session's journal) as a new start reads it.
    SessionLog saved(path);
    EXPECT_EQ(saved.seq(), round * 2 - 1);
    ASSERT_EQ(saved.all().size(), 1u);
    EXPECT_EQ(saved.all().at(0).seq, round * 2 - 1);
    EXPECT_EQ(saved.all().at(0).end, Date{noon + round * 10});
  }
}

// The start of a text for failure messages: some of these files are long.
std::string shown(const std::string& content) {
  return content.size() > 80 ? content.substr(0, 80) + "…" : content;
}

TEST(SessionLogTest, UndecodableFilesLoadEmptyAndAreKeptAside) {
  // Some of these are valid JSON of the wrong shape. The second lacks the estimator, and the one
  // with sessions as an object shows that a session must sit in a list. The largest int64_t is
  // refused as the log's number because the next change could not be numbered after it.
  const std::string files[] = {
      R"({"sessions":[]})",  // lacks "seq"
      R"({"sessions":[{"id":"a","start":1,"end":2,"minutes":[],"seq":1}],"seq":1})",
      "{\"sessions\":[],\"seq\":",
      "",
      R"({"sessions":[1],"seq":1})",   // not a session in the list
      R"({"sessions":[[]],"seq":1})",  // a list in the list
      R"({"sessions":{"a":{"id":"a","start":1,"end":2,"minutes":[],"estimator":"e","seq":1}},)"
      R"("seq":1})",
      "[]",
      R"({"sessions":[],"seq":9223372036854775807})",  // a number that cannot grow
      // Nested far deeper than any stack could follow.
      R"({"sessions":)" + std::string(70000, '[') + std::string(70000, ']') + R"(,"seq":1})",
  };
  for (const std::string& content : files) {
    TempDir dir;
    const auto path = dir.path() / "sessions.json";
    { std::ofstream(path) << content; }
    SessionLog log(path);
    EXPECT_EQ(log.seq(), 0) << shown(content);
    EXPECT_TRUE(log.all().empty()) << shown(content);
    // Loading must leave the bad file where it is; only the first save moves it away.
    EXPECT_EQ(readFile(path), content) << "nothing is written at load";
    recordAt(log, noon);
    log.save();
    ASSERT_TRUE(log.flush());
    // The name ends in a part that the test cannot know, so the file is found by its prefix.
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().starts_with("sessions.json.unreadable-")) {
        aside.push_back(entry.path());
      }
    }
    ASSERT_EQ(aside.size(), 1u) << shown(content);
    EXPECT_EQ(readFile(aside[0]), content);
    EXPECT_EQ(log.saveHealth().takeKeptAside(), aside[0]) << "the user is told where";
    EXPECT_EQ(log.saveHealth().takeKeptAside(), std::nullopt) << "once";
    // The new file starts over at number 1 and holds the one feed recorded here.
    EXPECT_EQ(SessionLog(path).seq(), 1);
  }
}

// An ordinary open of a FIFO for reading blocks until a writer appears, so a load that did not
// guard against it would never return.
TEST(SessionLogTest, AFifoInTheFilesPlaceNeitherHangsTheLoadNorIsWrittenOver) {
  TempDir dir;
  const auto path = dir.path() / "sessions.json";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  SessionLog log(path);
  EXPECT_TRUE(log.all().empty());
  recordAt(log, noon);
  log.save();
  ASSERT_TRUE(log.flush());
  EXPECT_EQ(SessionLog(path).all().size(), 1u);
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // The FIFO is counted by its type, so the check does not depend on the name it was given.
    aside += entry.is_fifo() ? 1 : 0;
  }
  EXPECT_EQ(aside, 1) << "the FIFO is kept beside the new file";
}

// A link that points at itself cannot be read, and neither can it be written through:
// it is set aside like any unreadable file and the save goes on.
TEST(SessionLogTest, ASymlinkLoopInTheFilesPlaceIsSetAsideAndTheSaveSucceeds) {
  TempDir dir;
  const auto path = dir.path() / "sessions.json";
  // The target is the link's own name, relative to its folder, so following it leads back to
  // itself.
  std::filesystem::create_symlink(path.filename(), path);
  SessionLog log(path);
  EXPECT_TRUE(log.all().empty());
  recordAt(log, noon);
  log.save();
  ASSERT_TRUE(log.flush()) << log.saveHealth().problem().value_or("");
  EXPECT_EQ(SessionLog(path).all().size(), 1u);
  const auto aside = log.saveHealth().takeKeptAside();
  ASSERT_TRUE(aside.has_value());
  // is_symlink looks at the link without following it, which is the only way to examine a loop.
  EXPECT_TRUE(std::filesystem::is_symlink(*aside)) << "the link itself was moved";
}

TEST(SessionLogTest, AFailedSaveKeepsTheChangesForTheNextSave) {
  TempDir dir;
  // A plain file stands where the folder should be, so creating the folder fails whatever rights
  // the user has; removed permissions would not stop root.
  const auto blocked = dir.path() / "folder";
  { std::ofstream(blocked) << "a file where the folder should be"; }
  const auto path = blocked / "sessions.json";
  SessionLog log(path);
  std::vector<std::string> lines;
  log.saveHealth().setConsole([&](const std::string& line) { lines.push_back(line); });
  recordAt(log, noon);
  log.save();
  EXPECT_FALSE(log.flush());
  EXPECT_EQ(log.saveHealth().problem(), "Not a directory") << "the menu can say why";
  ASSERT_EQ(lines.size(), 1u);
  // The console line must name the path, so that a user can find the file that could not be
  // written.
  EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];
  std::filesystem::remove(blocked);
  log.save();  // no new change, but the failed write is tried again
  EXPECT_TRUE(log.flush());
  EXPECT_EQ(log.saveHealth().problem(), std::nullopt);
  EXPECT_EQ(SessionLog(path).seq(), 1);
}

TEST(SessionLogTest, AKillDuringASaveLeavesAWholeFile) {
  TempDir dir;
  const auto path = dir.path() / "sessions.json";
  {
    SessionLog log(path);
    // Ten seconds between feeds keeps these in one long session, whose minutes make the save
    // large. It ends at noon + 19990, so the child's first feed at noon + 20000 continues it.
    for (int i = 0; i < 2000; ++i) {
      recordAt(log, noon + i * 10, 10, "A", 1, 0.7);
    }
    log.save();
    ASSERT_TRUE(log.flush());
  }
  const int64_t savedSeq = SessionLog(path).seq();
  for (int round = 0; round < 5; ++round) {
    // The byte in this pipe tells the parent that at least one save is complete, so the number
    // after the kill has to be higher than before.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The parent has no log alive at this point, only the saved number, so no log thread is lost
    // in the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      SessionLog log(path);
      bool told = false;
      // The child saves without end and leaves only by the kill, so it does not return into the
      // test runner. The kill can land at different points of a write, which is why the round is
      // repeated.
      for (int i = 0;; ++i) {
        recordAt(log, noon + 20000 + i * 10, 10, "A", 1, 0.7);
        log.save();
        log.flush();
        if (!told) {
          (void)!write(ready[1], "x", 1);
          told = true;
        }
      }
    }
    // Closing the parent's write end lets the read return at once if the child has died, instead
    // of waiting for a byte that cannot come.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so it cannot still be writing when the log is loaded
    // again.
    waitpid(child, &status, 0);
    SessionLog after(path);
    EXPECT_GT(after.seq(), savedSeq) << "the file decodes whole after the kill";
  }
}

}  // namespace
}  // namespace oskavel
