#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "activity/ChairDay.h"
#include "activity/ChairSession.h"
#include "activity/PackedSession.h"
#include "activity/SaveQueue.h"
#include "activity/SyncWire.h"
#include "base/Calendar.h"
#include "base/Date.h"
#include "platform/SaveHealth.h"

namespace oskavel {

// Every chair session of the last 400 days with its minutes, and a change sequence
// number, kept in "sessions.json". Every operation may be called from any thread.
// Saving copies the content under the lock and encodes and writes it on a background
// thread, so the ten-second feed never waits on the disk. While only the open (last)
// session changes, a save writes that session to a small journal beside the file
// ("sessions.journal", see SessionJournal), replayed at the next load; the whole file is written
// when a session ends, when anything else changes, and by saveWhole (at quit).
class SessionLog {
 public:
  // A loaded sequence number above this is refused: every change adds one, and the
  // number must be able to grow for as long as the program runs.
  static constexpr int64_t maxLoadedSeq = INT64_MAX / 2;

  static constexpr double gap = 120;       // seconds of pause that start a new session
  static constexpr double keepDays = 400;  // a session stays this long after its end

  // The whole file.
  struct Stored {
    std::vector<ChairSession> sessions;
    int64_t seq = 0;
    friend bool operator==(const Stored&, const Stored&) = default;
  };

  // One page of changed sessions; `seq` is the `since` that asks for the next page.
  struct Page {
    std::vector<ChairSession> sessions;
    int64_t seq = 0;
    bool more = false;
  };

  struct Options {
    // Reads the files on the log's own thread instead of in the constructor, so that
    // a long history does not hold up the caller; every operation that needs the
    // content waits until it has been read, so nothing is lost or saved over it.
    bool loadInBackground = false;
    // How the files are read (DataFile::read when empty), for tests that hold up a load.
    std::function<std::optional<std::string>(const std::filesystem::path&)> read;
  };

  // Loads the file and replays its journal; a missing, unreadable or undecodable file
  // gives an empty log (an undecodable one is moved aside before the first save
  // writes over it). Without a location the log lives in memory only.
  explicit SessionLog(std::optional<std::filesystem::path> url);
  SessionLog(std::optional<std::filesystem::path> url, Options options);
  // Finishes a save still in progress.
  ~SessionLog();
  SessionLog(const SessionLog&) = delete;
  SessionLog& operator=(const SessionLog&) = delete;

  const std::optional<std::filesystem::path>& url() const { return url_; }
  // Whether the files have been read (at once for a log not loaded in the background).
  bool isLoaded() const;

  int64_t seq() const;
  std::vector<ChairSession> all() const;
  // The last session of the list (the newest one recorded), without copying the rest.
  std::optional<ChairSession> last() const;

  // Adds ten seconds' worth of figures to the current session or opens a new one.
  // Returns false, changing nothing, when `connected` is not above 0 or a figure is
  // not a finite number.
  bool record(double connected, double active, double game, int64_t steps, double meters,
              const std::optional<std::string>& serial, const std::string& estimator,
              Date now = Date::now());
  // Adds a whole session, placed by its start. Refused (false) when a figure of it is
  // not finite.
  bool insert(ChairSession session);

  // The sessions that touch the span, in stored order.
  std::vector<ChairSession> sessions(Date from, Date to = Date::distantFuture()) const;
  Page changes(int64_t since, int64_t limit = SyncWire::pageSize) const;
  std::vector<ChairDay> days(int count, Date now = Date::now(),
                             const Calendar& calendar = Calendar::current()) const;

  // When something changed, has the background writer save it and returns at once:
  // the open session into the journal while nothing else changed since the last
  // whole save, otherwise the whole file. A write that fails leaves the log dirty, so
  // the next save retries.
  void save();
  // The same, but always into the whole file when anything is not in it yet (also
  // what only the journal holds); the journal is removed once the file holds it all.
  void saveWhole();
  // Waits until the saves asked for so far are done; true when nothing is left unsaved.
  bool flush();
  // How the saves are going (read by the status menu), and where an unreadable file
  // was kept once the first save moved it aside.
  SaveHealth& saveHealth() { return health_; }

  static std::optional<Stored> decode(std::string_view bytes);
  // The same, handing over each session as soon as it is read: the sequence number,
  // or none when the bytes are not a whole log (some sessions may have been handed
  // over by then).
  static std::optional<int64_t> decode(std::string_view bytes,
                                       const std::function<void(ChairSession&&)>& take);
  static std::optional<std::string> encode(const Stored& stored);

 private:
  // Sessions are kept packed (a long history takes a few bytes a minute) and never
  // change: a feed replaces the last one. So they are shared with the snapshots being
  // written, and a save costs the feeding thread a copy of pointers, not of 400 days
  // of minutes.
  using Sessions = std::vector<std::shared_ptr<const PackedSession>>;
  struct Snapshot {
    Sessions sessions;
    int64_t seq = 0;
  };

  // The lock, taken once the files have been read.
  std::unique_lock<std::mutex> loadedLock() const;
  void load();
  std::optional<std::string> read(const std::filesystem::path& path) const;
  // What one save writes: the whole log, or the open session into the journal.
  struct SaveJob {
    bool whole = false;
    Snapshot snapshot;  // all sessions when whole; the sequence number either way
    std::shared_ptr<const PackedSession> open;
  };
  void post(bool whole);
  void write(const SaveJob& job);
  void writeWhole(const Snapshot& snapshot);
  void writeJournal(const ChairSession& open, int64_t seq);
  bool prune(Date now);

  const std::optional<std::filesystem::path> url_;
  const Options options_;
  mutable std::mutex lock_;
  mutable std::condition_variable loadedChanged_;
  bool loaded_ = false;
  Sessions sessions_;  // the content: sessions and sequence number
  int64_t seq_ = 0;
  // What is not in the whole file yet: changes written nowhere (`unsaved_`), changes
  // the journal cannot carry (`wholeDue_`: a session ended, one was inserted or
  // pruned, a journal was replayed), changes that only the journal holds.
  bool unsaved_ = false;
  bool wholeDue_ = false;
  bool journaled_ = false;
  bool wholeQueued_ = false;  // a whole save is waiting in the writer's queue
  // Touched only by the loader and then the writer thread: whether an unreadable file
  // must be set aside first, the sequence number of the whole file on disk, and which
  // journal file holds the older save.
  bool setAsideFirst_ = false;
  int64_t fileSeq_ = 0;
  int journalSlot_ = 0;  // the journal file the next journal write goes into
  SaveHealth health_;
  // Last: its thread (which may run the load) starts once everything above is made.
  SaveQueue writer_;
};

void to_json(Json& json, const SessionLog::Stored& stored);
void from_json(const Json& json, SessionLog::Stored& stored);

}  // namespace oskavel
