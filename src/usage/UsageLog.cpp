/*
 * Turns usage events into one record per calendar day, with a minutes history and a memory of
 * networks beside them, all loaded from and saved to one JSON file. The recording methods take the
 * lock, form today's key with dayString and go through recordToday, which updates the day's record
 * and its history entry together. Day keys are zero-padded text, so string comparison orders them
 * by date; cut-offs and sorting rest on that. Recording changes memory only, until save is called.
 * An upload reads pendingDays first and calls acknowledge once it is accepted.
 */
#include "usage/UsageLog.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "platform/DataFile.h"
#include "usage/UsageFile.h"

namespace oskavel {

namespace {

// An amount that is not a finite number would be written as null and make the
// whole file unreadable: it counts as nothing.
double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string upperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

// Drops from the front, so the list must run from oldest to newest for the newest entries to
// survive.
template <class T>
void keepLast(std::vector<T>& list, size_t count) {
  if (list.size() > count) {
    list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(count));
  }
}

// Indexes without a bounds check: the caller must have made sure that the text has at least from +
// count characters.
bool digits(const std::string& text, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  return true;
}

}  // namespace

UsageLog::UsageLog(std::optional<std::filesystem::path> url,
                   std::shared_ptr<const Calendar> calendar)
    : url_(std::move(url)),
      calendar_(std::move(calendar)),
      health_(url_.value_or(std::filesystem::path()), LogService::usage) {
  if (!url_) {
    return;
  }
  std::optional<std::string> bytes;
  try {
    bytes = DataFile::read(*url_);
  } catch (const std::system_error&) {
    // It exists but cannot be read: never write over it blindly.
    unreadableFile_ = true;
    return;
  }
  // No bytes and no exception: the log starts empty and the flag stays down, so the first save has
  // nothing to move aside.
  if (!bytes) {
    return;
  }
  if (auto decoded = UsageFile::decode(*bytes)) {
    s_ = std::move(*decoded);
    // The text as loaded, not a fresh encoding of it: a file with the same content in another
    // layout differs from these bytes and is written once more.
    lastWritten_ = std::move(*bytes);
  } else {
    unreadableFile_ = true;
  }
}

void UsageLog::save() {
  if (!url_) {
    return;
  }
  // A copy under the lock and the encoding outside it: a count from the output
  // thread waits for the copy only, not for the much slower JSON encoding.
  std::string bytes = UsageFile::encode(stored());
  // An empty lastWritten_ equals no text, so the first save after a load that found nothing or
  // failed goes on to write.
  if (bytes == lastWritten_) {
    return;  // the file holds these bytes already: no write, no fsync
  }
  try {
    if (unreadableFile_) {
      // Keep the history that could not be read: move it aside before anything is
      // written over it. When that fails and the file is still there, write nothing.
      if (const auto aside = DataFile::setAside(*url_)) {
        health_.keptAside(*aside);
      }
      // Cleared before the write: if the write then fails, the next save does not move anything
      // aside again. If setAside throws, this line is skipped and the flag stays up.
      unreadableFile_ = false;
    }
    DataFile::writeAtomically(*url_, bytes);
    // Reached only after the write has succeeded; after a failure the old value stays, so the same
    // content is not mistaken for saved.
    lastWritten_ = std::move(bytes);
    health_.succeeded();
  } catch (const std::system_error& error) {
    // The old file stays as it was; the next save tries again.
    health_.failed(error);
  }
}

// Takes no lock, since it reads nothing but the constant calendar_. That lets the methods below
// call it while they hold the lock.
std::string UsageLog::dayString(Date date) const {
  // Whole seconds, cut toward zero as the C library's time_t is.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch());
  const oskavel::Date instant{static_cast<double>(seconds.count())};
  auto day = (calendar_ ? *calendar_ : Calendar::current()).dayOf(instant);
  if (!day) {
    // The zone cannot say: the day in UTC.
    static const auto utc = Calendar::withOffset(0);
    day = utc->dayOf(instant);
  }
  return day.value_or(CivilDay{}).text();
}

// Checks the shape, then the date itself, before any arithmetic. "2024-02-28" and 2 give
// "2024-03-01"; "2023-02-29" is well formed but no real date and comes back as it is, as does any
// key when n is beyond three million days either way.
std::string UsageLog::add(const std::string& day, int64_t n) {
  using namespace std::chrono;
  // The length test comes first and cuts the rest short, so the fixed positions exist when they
  // are read. With digits proven, std::stoi below cannot throw.
  if (day.size() != 10 || day[4] != '-' || day[7] != '-' || !digits(day, 0, 4) ||
      !digits(day, 5, 2) || !digits(day, 8, 2)) {
    return day;
  }
  year_month_day date{year{std::stoi(day.substr(0, 4))},
                      month{static_cast<unsigned>(std::stoi(day.substr(5, 2)))},
                      std::chrono::day{static_cast<unsigned>(std::stoi(day.substr(8, 2)))}};
  if (!date.ok() || n > 3'000'000 || n < -3'000'000) {
    return day;
  }
  const CivilDay civil{static_cast<int>(date.year()),
                       static_cast<int>(static_cast<unsigned>(date.month())),
                       static_cast<int>(static_cast<unsigned>(date.day()))};
  return civil.adding(n).text();
}

// Works on a copy and stores it back. The history entry is computed anew from the day's totals
// rather than added to, so repeated calls do not count twice: 90 active seconds in the record give
// 1.5 active minutes.
template <class Change>
void UsageLog::recordToday(const std::string& today, Change change) {
  auto it = s_.days.find(today);
  UsageDay record = it == s_.days.end() ? UsageDay(today) : it->second;
  change(record);
  UsageHistory step{record.activeSeconds / 60, record.gameSeconds / 60, record.scrolls};
  s_.days[today] = std::move(record);
  s_.history[today] = step;
}

void UsageLog::addTime(double connected, double active, double game,
                       const std::optional<std::string>& serial, Date now) {
  connected = finiteOrZero(connected);
  active = finiteOrZero(active);
  game = finiteOrZero(game);
  // Time that adds nothing creates no record for the day, and its serial is not noted either.
  if (!(connected > 0) && !(active > 0) && !(game > 0)) {
    return;
  }
  // The mutex is not recursive: code that holds it may call dayString, add and recordToday, but
  // not a method that locks, such as today or history.
  std::lock_guard<std::mutex> guard(lock_);
  recordToday(dayString(now), [&](UsageDay& day) {
    day.connectedSeconds += connected;
    day.activeSeconds += active;
    day.gameSeconds += game;
    if (serial) {
      // Compared in upper case, so two spellings of one serial take one place. "DEMO" is left out
      // in any spelling, and further serials are dropped once the day has its eight.
      std::string upper = upperCased(*serial);
      bool known = std::find(day.serials.begin(), day.serials.end(), upper) != day.serials.end();
      if (upper != "DEMO" && !known && day.serials.size() < maxSerialsPerDay) {
        day.serials.push_back(upper);
      }
    }
  });
}

void UsageLog::count(Count kind, Date now) {
  std::lock_guard<std::mutex> guard(lock_);
  recordToday(dayString(now), [kind](UsageDay& day) {
    switch (kind) {
      case Count::scroll:
        ++day.scrolls;
        break;
      case Count::zoom:
        ++day.zooms;
        break;
      case Count::click:
        ++day.clicks;
        break;
    }
  });
}

void UsageLog::sessionStarted(Date now) {
  std::lock_guard<std::mutex> guard(lock_);
  recordToday(dayString(now), [](UsageDay& day) { ++day.sessions; });
}

void UsageLog::launched(const std::string& entry, bool crashed, Date now) {
  std::lock_guard<std::mutex> guard(lock_);
  recordToday(dayString(now), [&](UsageDay& day) {
    ++day.launches[entry];
    if (crashed) {
      day.crashed = true;
    }
  });
}

void UsageLog::reminderSent(Date now) {
  std::lock_guard<std::mutex> guard(lock_);
  std::string today = dayString(now);
  recordToday(today, [](UsageDay& day) { ++day.remindersSent; });
  // The list holds days, not reminders: a second reminder on the same day raises the day's counter
  // but adds no entry here.
  if (std::find(s_.reminderDays.begin(), s_.reminderDays.end(), today) == s_.reminderDays.end()) {
    s_.reminderDays.push_back(today);
  }
  keepLast(s_.reminderDays, maxReminderDays);
}

void UsageLog::reminderOpened(Date now) {
  std::lock_guard<std::mutex> guard(lock_);
  recordToday(dayString(now), [](UsageDay& day) { ++day.remindersOpened; });
}

void UsageLog::seeNetwork(const std::optional<std::string>& fingerprint, double seconds,
                          bool chairUsed, Date now) {
  if (!fingerprint) {
    return;
  }
  seconds = finiteOrZero(seconds);
  std::lock_guard<std::mutex> guard(lock_);
  std::string today = dayString(now);
  // Must come before the chair check below, which reads today's record and relies on it being
  // there.
  recordToday(today, [&](UsageDay& day) { day.networkSeconds[*fingerprint] += seconds; });

  auto found = s_.sightings.find(*fingerprint);
  // A new sighting starts with an empty lastDay, which differs from any day key, so the next step
  // counts its first day and daysSeen becomes 1.
  NetworkSighting sighting =
      found == s_.sightings.end() ? NetworkSighting{today, "", 0, 0} : found->second;
  if (sighting.lastDay != today) {
    sighting.lastDay = today;
    ++sighting.daysSeen;
  }
  // One mark per network and day: however often the network is seen today, chairDays rises by one
  // at most. The day also needs 60 active seconds in total, on whatever network they were
  // gathered.
  std::string mark = *fingerprint + "|" + today;
  bool counted = std::find(s_.chairMarks.begin(), s_.chairMarks.end(), mark) != s_.chairMarks.end();
  if (chairUsed && s_.days[today].activeSeconds >= 60 && !counted) {
    ++sighting.chairDays;
    s_.chairMarks.push_back(mark);
    keepLast(s_.chairMarks, maxChairMarks);
  }
  s_.sightings[*fingerprint] = sighting;

  if (s_.sightings.size() > maxSightings) {
    // The network being recorded never makes room for others: a new one would be
    // forgotten each time it is seen and never learned.
    std::vector<std::pair<std::string, NetworkSighting>> ordered;
    for (const auto& entry : s_.sightings) {
      if (entry.first != *fingerprint) {
        ordered.push_back(entry);
      }
    }
    // Those seen on the fewest days go first, and among equals the one last seen longest ago.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
      if (a.second.daysSeen != b.second.daysSeen) {
        return a.second.daysSeen < b.second.daysSeen;
      }
      return a.second.lastDay < b.second.lastDay;
    });
    // With 51 sightings the excess is 1 and the list has 50 candidates. It is shorter than the map
    // by just one entry, so the index below stays in range even when a loaded file held far more.
    size_t excess = s_.sightings.size() - maxSightings;
    for (size_t i = 0; i < excess; ++i) {
      s_.sightings.erase(ordered[i].first);
    }
  }
}

std::map<std::string, NetworkSighting> UsageLog::sightings() const {
  std::lock_guard<std::mutex> guard(lock_);
  return s_.sightings;
}

std::optional<std::string> UsageLog::homeNetwork() const {
  std::lock_guard<std::mutex> guard(lock_);
  const std::pair<const std::string, NetworkSighting>* best = nullptr;
  for (const auto& entry : s_.sightings) {
    if (entry.second.daysSeen < 3) {
      continue;
    }
    // The most days seen wins, and a tie goes to the network seen more recently. Networks seen on
    // fewer than three days do not qualify, so the result can be none.
    if (!best || entry.second.daysSeen > best->second.daysSeen ||
        (entry.second.daysSeen == best->second.daysSeen &&
         entry.second.lastDay > best->second.lastDay)) {
      best = &entry;
    }
  }
  if (!best) {
    return std::nullopt;
  }
  return best->first;
}

bool UsageLog::isChairNetwork(const std::optional<std::string>& fingerprint) const {
  if (!fingerprint) {
    return false;
  }
  std::lock_guard<std::mutex> guard(lock_);
  auto it = s_.sightings.find(*fingerprint);
  return it != s_.sightings.end() && it->second.chairDays >= 2;
}

// A day without a record gives an empty one carrying the key; nothing is inserted into the log.
UsageDay UsageLog::today(Date now) const {
  std::lock_guard<std::mutex> guard(lock_);
  std::string key = dayString(now);
  auto it = s_.days.find(key);
  return it == s_.days.end() ? UsageDay(key) : it->second;
}

// Newest first: index 0 is today, index 1 yesterday. Days without an entry are filled with zeros,
// so the index always tells the distance in days.
std::vector<UsageLog::DayHistory> UsageLog::history(int days, Date now) const {
  std::lock_guard<std::mutex> guard(lock_);
  std::string today = dayString(now);
  std::vector<DayHistory> result;
  for (int i = 0; i < days; ++i) {
    std::string key = add(today, -i);
    auto it = s_.history.find(key);
    result.push_back({key, it == s_.history.end() ? UsageHistory{} : it->second});
  }
  return result;
}

int UsageLog::streak(Date now) const {
  std::vector<DayHistory> days = history(366, now);
  // A today without a full active minute does not break the streak, it is merely not counted.
  // Active minutes of 0, 5, 3, 0 from today backwards give 2. The lock is taken inside history, so
  // it must not be held here.
  size_t start = days[0].h.activeMinutes >= 1 ? 0 : 1;
  int count = 0;
  for (size_t i = start; i < days.size() && days[i].h.activeMinutes >= 1; ++i) {
    ++count;
  }
  return count;
}

int UsageLog::remindersInLast(int days, Date now) const {
  std::lock_guard<std::mutex> guard(lock_);
  // Today counts as one of the days: 7 on "2024-05-10" gives the cut-off "2024-05-04", which is
  // itself included.
  std::string cutOff = add(dayString(now), 1 - static_cast<int64_t>(days));
  return static_cast<int>(std::count_if(s_.reminderDays.begin(), s_.reminderDays.end(),
                                        [&](const std::string& day) { return day >= cutOff; }));
}

std::optional<UsageLog::Score> UsageLog::score() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (!s_.score || !s_.scoreDay) {
    return std::nullopt;
  }
  return Score{*s_.score, *s_.scoreDay};
}

std::vector<UsageDay> UsageLog::pendingDays(Date now) const {
  std::lock_guard<std::mutex> guard(lock_);
  std::string today = dayString(now);
  std::vector<UsageDay> pending;
  for (const auto& [key, day] : s_.days) {
    // Today stays in even when sentThrough already covers it, because its record can still grow.
    if (!s_.sentThrough || day.day > *s_.sentThrough || key == today) {
      pending.push_back(day);
    }
  }
  std::stable_sort(pending.begin(), pending.end(),
                   [](const UsageDay& a, const UsageDay& b) { return a.day < b.day; });
  keepLast(pending, maxPendingDays);
  return pending;
}

void UsageLog::acknowledge(std::optional<double> newScore, Date builtAt, Date now) {
  std::lock_guard<std::mutex> guard(lock_);
  std::string today = dayString(now);
  // Only the days before the build's day were complete in what was sent; the
  // build's day went as far as it had got then.
  std::string builtOn = std::min(dayString(builtAt), today);
  // Built on the 10th and answered on the 11th: sentThrough becomes the 9th, records before the
  // 10th go, and the score is dated the 11th. The std::min keeps the build day from lying after
  // today if the clock was set back.
  s_.sentThrough = add(builtOn, -1);
  std::erase_if(s_.days, [&](const auto& entry) { return entry.first < builtOn; });
  if (newScore && std::isfinite(*newScore)) {
    s_.score = *newScore;
    s_.scoreDay = today;
  }
  // The entry exactly 60 days back is kept; only older ones go.
  std::string oldest = add(today, -historyDaysKept);
  std::erase_if(s_.history, [&](const auto& entry) { return entry.first < oldest; });
}

void UsageLog::discardPending(Date now) {
  std::lock_guard<std::mutex> guard(lock_);
  s_.days.clear();
  // Days up to today no longer count as unsent, yet pendingDays still offers today if something is
  // recorded later on.
  s_.sentThrough = add(dayString(now), 0);
}

UsageLog::Stored UsageLog::stored() const {
  std::lock_guard<std::mutex> guard(lock_);
  return s_;
}

}  // namespace oskavel
