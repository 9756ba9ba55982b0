// The session log's saves while a session runs (the open session's journal beside the
// file, replayed at the next load, folded into the file when the session ends or the
// program quits) and its load on a thread of its own.
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "activity/SessionJournal.h"
#include "activity/SessionLog.h"
#include "platform/DataFile.h"
#include "support/common/ReadFile.h"
#include "support/common/TempDir.h"
#include "support/common/ThreadState.h"

namespace oskavel {
namespace {

// 2025-03-05 12:00:05 UTC.
constexpr double noon = 1741176005;

// Each feed adds ten connected seconds and one step, so the log's number and the step count both
// rise by one per call. The tests below rely on that to tell how many feeds survived.
void recordAt(SessionLog& log, double at, const char* serial = "A") {
  log.record(10, 5, 0, 1, 0.7, std::string(serial), "leg-travel/3", Date{at});
}

// A history of three sessions, the last one still open, saved whole.
void writeHistory(const std::filesystem::path& path) {
  SessionLog log(path);
  // Thirty feeds in each of three sessions make 90 changes, so the saved log has number 90. Each
  // session ends 290 s after its first feed and the next begins an hour after that feed, which is
  // far past the gap that separates sessions.
  for (int session = 0; session < 3; ++session) {
    for (int i = 0; i < 30; ++i) {
      recordAt(log, noon + session * 3600 + i * 10);
    }
  }
  // Puts everything into the file itself, so a test starts without depending on a journal.
  log.saveWhole();
  ASSERT_TRUE(log.flush());
}

// The time of the last feed in the history; feeds soon after it continue the open session.
constexpr double openEnd = noon + 2 * 3600 + 29 * 10;

TEST(SessionJournalTest, AKilledProgramLosesNothingSavedAndTheSavesLeftTheHistoryAlone) {
  TempDir dir;
  const auto path = dir.path() / "sessions.json";
  writeHistory(path);
  const std::string history = readFile(path);
  const auto before = SessionLog(path).all();
  constexpr int saves = 5;
  // The child writes one byte into this pipe once its last save is on disk, so the parent does not
  // kill it too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // No log is alive in the parent here. That matters because fork carries over only the calling
  // thread, and the child's log must start a thread of its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    SessionLog log(path);
    // A minute of feeds between saves, as the hub saves; then feeds that no save
    // took before the kill.
    for (int i = 1; i <= saves * 6 + 3; ++i) {
      // 33 feeds are recorded and every sixth is followed by a save, so the last save holds 30 of
      // them and three exist only in memory.
      recordAt(log, openEnd + i * 10);
      if (i % 6 == 0) {
        log.save();
        log.flush();
      }
    }
    (void)!write(ready[1], "x", 1);
    // Waiting here keeps the log's destructor from running, so nothing but the saves above can
    // reach the disk before the kill.
    pause();
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies early makes the read return
  // 0 instead of blocking forever.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);

  EXPECT_EQ(readFile(path), history) << "the saves of the open session rewrote the history";
  SessionLog after(path);
  const auto all = after.all();
  ASSERT_EQ(all.size(), before.size());
  // The last session is left out because it is the open one, which the journal has extended.
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    EXPECT_EQ(all[i], before[i]);
  }
  EXPECT_EQ(all.back().end, Date{openEnd + saves * 60}) << "what the last save held is back";
  // 90 from the history plus the 30 saved feeds gives 120; the three unsaved feeds are gone.
  EXPECT_EQ(after.seq(), before.back().seq + saves * 6);
  EXPECT_EQ(all.back().steps(), before.back().steps() + saves * 6);
}

// Three ways for the journal to be folded into the file: a new session begins, the whole log is
// saved at quit, or a later run replays the journal and then saves a new feed.
TEST(SessionJournalTest, ASessionEndAQuitAndAFeedAfterAReplayWriteTheWholeFile) {
  enum class End { nextSession, quit, replayed };
  for (End end : {End::nextSession, End::quit, End::replayed}) {
    SCOPED_TRACE(static_cast<int>(end));
    TempDir dir;
    const auto path = dir.path() / "sessions.json";
    const auto journal = SessionJournal::beside(path);
    writeHistory(path);
    {
      SessionLog log(path);
      recordAt(log, openEnd + 10);
      log.save();
      ASSERT_TRUE(log.flush());
      // Makes sure there is a journal to fold, or its absence at the end would prove nothing.
      ASSERT_TRUE(std::filesystem::exists(journal));
      if (end == End::nextSession) {
        recordAt(log, openEnd + 1000);  // past the gap: the open session has ended
        log.save();
      } else if (end == End::quit) {
        log.saveWhole();
      }
      ASSERT_TRUE(log.flush());
    }
    if (end == End::replayed) {
      // Loading replays the journal left by the first log, so this feed continues from number 91
      // and its save goes into the file.
      SessionLog log(path);
      recordAt(log, openEnd + 20);
      log.save();
      ASSERT_TRUE(log.flush());
    }
    EXPECT_FALSE(std::filesystem::exists(journal));
    auto whole = SessionLog::decode(readFile(path));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->sessions, SessionLog(path).all()) << "the file alone holds everything";
    // The feed before the journal save makes 91. Quitting adds nothing, while the other two ways
    // each record one more feed.
    EXPECT_EQ(whole->seq, end == End::quit ? 91 : 92);
  }
}

TEST(SessionJournalTest, ItsTwoFilesTakeTheSavesInTurnSoOneCutShortLeavesTheSaveBefore) {
  TempDir dir;
  const auto path = dir.path() / "sessions.json";
  writeHistory(path);
  {
    SessionLog log(path);
    // The numbers 91, 92 and 93 go to the first, second and first file in turn, so the third save
    // overwrites the oldest copy and leaves 92 intact.
    for (int save = 1; save <= 3; ++save) {
      recordAt(log, openEnd + save * 10);
      log.save();
      ASSERT_TRUE(log.flush());
    }
  }
  const auto first = SessionJournal::beside(path, 0);
  const auto second = SessionJournal::beside(path, 1);
  EXPECT_EQ(second.filename(), "sessions.journal.2");
  auto savedSeq = [](const std::filesystem::path& file) {
    auto journal = SessionJournal::decode(readFile(file));
    // -1 stands for a journal that does not decode, so the failure shows as a wrong number instead
    // of dereferencing nothing.
    return journal ? journal->seq : -1;
  };
  EXPECT_EQ(savedSeq(first), 93) << "the first and third saves";
  EXPECT_EQ(savedSeq(second), 92) << "the second save";
  EXPECT_EQ(SessionLog(path).seq(), 93);

  // The third save killed half way through its write.
  std::filesystem::resize_file(first, std::filesystem::file_size(first) / 2);
  // The halved journal no longer decodes, so the load falls back on the other one: number 92,
  // whose last feed came at openEnd + 20.
  SessionLog log(path);
  EXPECT_EQ(log.seq(), 92);
  EXPECT_EQ(log.last()->end, Date{openEnd + 20});
}

TEST(SessionJournalTest, AJournalThatDoesNotContinueTheFileIsIgnored) {
  TempDir dir;
  const auto path = dir.path() / "sessions.json";
  writeHistory(path);
  const auto history = SessionLog(path).all();
  ChairSession open = history.back();
  open.end = Date{openEnd + 10};
  ChairSession other = open;
  other.id = "another-session";
  struct Case {
    const char* name;
    std::string journal;
  };
  // The two numbers given to encode are the journal's own and that of the file it builds on. The
  // file is at 90, so a journal is replayed only if it builds on 90, is itself higher and names
  // the file's last session. The first case fails although 95 is higher, since it builds on 89.
  const Case cases[] = {
      {"written before the last whole save", SessionJournal::encode(open, 95, 89).value()},
      {"of another session", SessionJournal::encode(other, 91, 90).value()},
      {"not newer than the file", SessionJournal::encode(open, 90, 90).value()},
      {"cut short", SessionJournal::encode(open, 91, 90).value().substr(0, 40)},
      {"not a journal", R"({"sessions":[],"seq":1})"},
  };
  // The one that does continue the file, so the others are known to fail for their reason.
  DataFile::writeAtomically(SessionJournal::beside(path),
                            SessionJournal::encode(open, 91, 90).value());
  EXPECT_EQ(SessionLog(path).seq(), 91);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same journal, so the valid one written above cannot help a later
    // case to pass.
    DataFile::writeAtomically(SessionJournal::beside(path), c.journal);
    SessionLog log(path);
    EXPECT_EQ(log.seq(), 90);
    EXPECT_EQ(log.all(), history);
  }
}

// A reader the test holds up until it lets it go.
class HeldRead {
 public:
  // Reports that the read has begun, then blocks until release is called. Waiting gives up the
  // mutex, which is what lets the test's thread call released and release meanwhile. The 60 s
  // limits here and in waitEntered make a broken test fail instead of hanging.
  std::optional<std::string> operator()(const std::filesystem::path& path) {
    std::unique_lock hold(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait_for(hold, std::chrono::seconds(60), [this] { return released_; });
    return DataFile::read(path);
  }
  bool waitEntered() {
    std::unique_lock hold(mutex_);
    return changed_.wait_for(hold, std::chrono::seconds(60), [this] { return entered_; });
  }
  void release() {
    std::lock_guard hold(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool released() {
    std::lock_guard hold(mutex_);
    return released_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

TEST(SessionJournalTest, ALogReadInTheBackgroundMakesAFeedAndASaveWaitForIt) {
  TempDir dir;
  const auto path = dir.path() / "sessions.json";
  writeHistory(path);
  const auto history = SessionLog(path).all();
  // Shared because std::function needs a copyable target and a mutex cannot be copied; the reader
  // below copies the pointer instead.
  auto held = std::make_shared<HeldRead>();
  SessionLog::Options options;
  options.loadInBackground = true;
  options.read = [held](const std::filesystem::path& file) { return (*held)(file); };
  SessionLog log(path, options);
  // Once the read has begun and has not been released, reaching this line shows that the
  // constructor returned without waiting for the file.
  ASSERT_TRUE(held->waitEntered());
  EXPECT_FALSE(held->released()) << "the constructor waited for the read";
  EXPECT_FALSE(log.isLoaded());

  // A feed and a save before the file is read: both wait for it.
  std::atomic<pid_t> feeder{0};
  std::thread feed([&] {
    // The kernel's thread number is needed to look up this thread's state from outside; 0 means it
    // has not started yet.
    feeder = static_cast<pid_t>(::syscall(SYS_gettid));
    recordAt(log, openEnd + 10);
    log.save();
  });
  bool waiting = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !waiting && std::chrono::steady_clock::now() < until;) {
    // On Linux a thread blocked on a mutex or condition variable sleeps in the futex call, so this
    // sees the feed actually waiting and needs no fixed delay. The 30 s limit ends before the held
    // read would give up by itself.
    waiting = feeder != 0 && sleepsIn(feeder, {SYS_futex});
    std::this_thread::yield();
  }
  EXPECT_TRUE(waiting) << "the feed did not wait for the file";
  // Must come before the join: the feed cannot finish until the file is read.
  held->release();
  feed.join();
  ASSERT_TRUE(log.flush());
  EXPECT_TRUE(log.isLoaded());

  SessionLog after(path);
  auto all = after.all();
  // Had the feed gone into an empty log first, there would be one session at number 1 instead of
  // three at number 91.
  ASSERT_EQ(all.size(), history.size()) << "the feed continued the open session";
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    EXPECT_EQ(all[i], history[i]);
  }
  EXPECT_EQ(all.back().end, Date{openEnd + 10});
  EXPECT_EQ(after.seq(), 91);
}

}  // namespace
}  // namespace oskavel
