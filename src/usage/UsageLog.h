#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Calendar.h"
#include "platform/SaveHealth.h"
#include "usage/UsageRecords.h"

namespace oskavel {

// The thread-safe store of per-day usage, kept in "usage.json". Counts arrive from
// the output thread; everything else runs on the main thread. One lock guards the
// records; the file is written outside it.
class UsageLog {
 public:
  enum class Count { scroll, zoom, click };
  using Stored = UsageStored;
  using Date = std::chrono::system_clock::time_point;

  struct DayHistory {
    std::string day;
    UsageHistory h;
    bool operator==(const DayHistory&) const = default;
  };
  struct Score {
    double value = 0;
    std::string day;
    bool operator==(const Score&) const = default;
  };

  static constexpr size_t maxSightings = 50;
  static constexpr size_t maxChairMarks = 200;
  static constexpr size_t maxReminderDays = 30;
  static constexpr size_t maxSerialsPerDay = 8;
  static constexpr size_t maxPendingDays = 31;
  static constexpr int64_t historyDaysKept = 60;

  // Loads the file at `url` (none: memory only). A file that cannot be decoded
  // loads as an empty log and is moved aside before the first save writes over it.
  // The day keys come from `calendar`, fixed for the log's life (none: the system's
  // calendar and time zone).
  explicit UsageLog(std::optional<std::filesystem::path> url,
                    std::shared_ptr<const Calendar> calendar = nullptr);
  UsageLog(const UsageLog&) = delete;
  UsageLog& operator=(const UsageLog&) = delete;

  // Writes the whole file atomically, from a snapshot taken under the lock, unless
  // the file holds those very bytes already (as loaded or last written); failures
  // are ignored (the next save tries again). Called on the main thread only.
  void save();
  // How the saves are going, and where an unreadable file was kept.
  SaveHealth& saveHealth() { return health_; }

  // "%04d-%02d-%02d" of the date in the log's calendar and time zone.
  std::string dayString(Date date) const;
  // The day key n days later, counted as Gregorian dates in UTC; a text that is not
  // such a date comes back unchanged.
  static std::string add(const std::string& day, int64_t n);

  void addTime(double connected, double active, double game,
               const std::optional<std::string>& serial,
               Date now = std::chrono::system_clock::now());
  void count(Count kind, Date now = std::chrono::system_clock::now());
  void sessionStarted(Date now = std::chrono::system_clock::now());
  void launched(const std::string& entry, bool crashed,
                Date now = std::chrono::system_clock::now());
  void reminderSent(Date now = std::chrono::system_clock::now());
  void reminderOpened(Date now = std::chrono::system_clock::now());
  void seeNetwork(const std::optional<std::string>& fingerprint, double seconds, bool chairUsed,
                  Date now = std::chrono::system_clock::now());

  std::map<std::string, NetworkSighting> sightings() const;
  std::optional<std::string> homeNetwork() const;
  bool isChairNetwork(const std::optional<std::string>& fingerprint) const;
  UsageDay today(Date now = std::chrono::system_clock::now()) const;
  std::vector<DayHistory> history(int days, Date now = std::chrono::system_clock::now()) const;
  int streak(Date now = std::chrono::system_clock::now()) const;
  int remindersInLast(int days, Date now = std::chrono::system_clock::now()) const;
  std::optional<Score> score() const;

  std::vector<UsageDay> pendingDays(Date now = std::chrono::system_clock::now()) const;
  // An accepted upload that was built at `builtAt` (from `pendingDays(builtAt)`):
  // the days that were over by then were sent complete and leave the log; the day
  // the upload was built on stays pending, so what was recorded after the upload
  // left (a reply that arrives after midnight) is sent the next time. The score
  // arrived `now`.
  void acknowledge(std::optional<double> score, Date builtAt, Date now);
  // An upload built and answered at `now`.
  void acknowledge(std::optional<double> score, Date now = std::chrono::system_clock::now()) {
    acknowledge(score, now, now);
  }
  void discardPending(Date now = std::chrono::system_clock::now());

  // A copy of everything stored.
  Stored stored() const;

 private:
  // Today's record (new when missing), changed by `change`, stored, and today's
  // history entry brought in step. Called with the lock held.
  template <class Change>
  void recordToday(const std::string& today, Change change);

  const std::optional<std::filesystem::path> url_;
  mutable std::mutex lock_;
  Stored s_;
  const std::shared_ptr<const Calendar> calendar_;  // none: Calendar::current()
  // Set when the file could not be decoded; cleared once it has been moved aside.
  bool unreadableFile_ = false;
  // What the file holds, as far as this log knows: the bytes it loaded or last wrote.
  std::optional<std::string> lastWritten_;
  SaveHealth health_;
};

}  // namespace oskavel
