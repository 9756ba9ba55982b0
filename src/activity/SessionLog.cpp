#include "activity/SessionLog.h"

#include "activity/SessionLogEncoder.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <numeric>

#include "activity/ChairStats.h"
#include "activity/RandomID.h"
#include "activity/SessionJournal.h"
#include "platform/DataFile.h"

namespace oskavel {

namespace {

std::string upper(std::string text) {
  for (char& c : text) {
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

bool finite(double value) {
  return std::isfinite(value);
}

}  // namespace

void to_json(Json& json, const SessionLog::Stored& stored) {
  json = Json::object();
  json["sessions"] = stored.sessions;
  json["seq"] = stored.seq;
}

void from_json(const Json& json, SessionLog::Stored& stored) {
  StrictJson::object(json);
  const Json& sessions = StrictJson::array(json, "sessions");
  stored.sessions.clear();
  stored.sessions.reserve(sessions.size());
  for (const auto& session : sessions) {
    stored.sessions.push_back(session.get<ChairSession>());
  }
  stored.seq = StrictJson::integer(json, "seq");
}

std::optional<SessionLog::Stored> SessionLog::decode(std::string_view bytes) {
  Stored stored;
  const auto seq =
      decode(bytes, [&](ChairSession&& session) { stored.sessions.push_back(std::move(session)); });
  if (!seq) {
    return std::nullopt;
  }
  stored.seq = *seq;
  return stored;
}

std::optional<int64_t> SessionLog::decode(std::string_view bytes,
                                          const std::function<void(ChairSession&&)>& take) {
  // Each session becomes a record as soon as its object is parsed and is then dropped
  // from the JSON tree, so a 400-day file never stands in memory as a whole tree.
  int64_t seq = 0;
  std::string rootKey;
  bool sessionsArray = false;
  auto takeSessions = [&](int depth, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    if (depth == 1 && event == Event::key) {
      rootKey = parsed.get<std::string>();
      sessionsArray = false;
    } else if (depth == 1 && event == Event::array_start) {
      sessionsArray = rootKey == "sessions";
    } else if (depth == 2 && sessionsArray && event == Event::object_end) {
      take(parsed.get<ChairSession>());
      return false;
    }
    return true;
  };
  try {
    auto root = StrictJson::parse<Json>(bytes, takeSessions);
    if (!root) {
      return std::nullopt;
    }
    StrictJson::object(*root);
    if (!StrictJson::array(*root, "sessions").empty()) {
      return std::nullopt;  // something other than session objects in the list
    }
    seq = StrictJson::integer(*root, "seq");
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (seq > maxLoadedSeq) {
    return std::nullopt;  // it could not grow: phones would stop seeing changes
  }
  return seq;
}

std::optional<std::string> SessionLog::encode(const Stored& stored) {
  return SessionLogEncoder::encode(stored.sessions, stored.seq);
}

SessionLog::SessionLog(std::optional<std::filesystem::path> url)
    : SessionLog(std::move(url), Options()) {}

SessionLog::SessionLog(std::optional<std::filesystem::path> url, Options options)
    : url_(std::move(url)),
      options_(std::move(options)),
      health_(url_.value_or(std::filesystem::path()), LogService::activity),
      writer_(url_ && options_.loadInBackground ? std::function<void()>([this] { load(); })
                                                : std::function<void()>()) {
  if (!url_) {
    loaded_ = true;
  } else if (!options_.loadInBackground) {
    load();
  }
}

// Waits for a posted write, which uses this object. It does not save by itself, so later changes
// need a call to save first.
SessionLog::~SessionLog() {
  writer_.waitIdle();
}

std::optional<std::string> SessionLog::read(const std::filesystem::path& path) const {
  return options_.read ? options_.read(path) : DataFile::read(path);
}

void SessionLog::load() {
  Sessions sessions;
  int64_t seq = 0;
  bool replayed = false;
  try {
    if (auto bytes = read(*url_)) {
      // Packed as they are read: the whole history never stands in memory unpacked.
      auto decoded = decode(*bytes, [&](ChairSession&& session) {
        sessions.push_back(std::make_shared<const PackedSession>(session));
      });
      if (decoded) {
        seq = *decoded;
      } else {
        sessions.clear();
        setAsideFirst_ = true;
      }
    }
  } catch (const std::exception&) {
    sessions.clear();
    setAsideFirst_ = true;  // there is a file, but not one we can read
  }
  fileSeq_ = seq;
  // The open session as the last save left it, when that save continued this very
  // file; anything else (a journal a whole save overtook, an unreadable one) is
  // ignored and goes with the next whole save.
  // Of the journal's two files the newer one that does.
  std::optional<SessionJournal> newest;
  for (int slot = 0; slot < SessionJournal::slots; ++slot) {
    std::optional<SessionJournal> journal;
    try {
      if (auto bytes = read(SessionJournal::beside(*url_, slot))) {
        journal = SessionJournal::decode(*bytes);
      }
    } catch (const std::exception&) {
    }
    if (journal && !setAsideFirst_ && journal->base == seq && journal->seq > seq &&
        journal->seq <= maxLoadedSeq && !sessions.empty() &&
        sessions.back()->id() == journal->session.id && (!newest || journal->seq > newest->seq)) {
      newest = std::move(journal);
      journalSlot_ = (slot + 1) % SessionJournal::slots;  // the next write leaves it alone
    }
  }
  if (newest) {
    sessions.back() = std::make_shared<const PackedSession>(newest->session);
    seq = newest->seq;
    replayed = true;
  }
  sessions.shrink_to_fit();
  {
    std::lock_guard lock(lock_);
    sessions_ = std::move(sessions);
    seq_ = seq;
    // What the journal added goes into the whole file with the next save.
    wholeDue_ = replayed;
    loaded_ = true;
    loadedChanged_.notify_all();
  }
  // Reading a long history freed megabytes of parser memory: hand it back to the
  // system, or the process keeps it resident for good.
  ::malloc_trim(0);
}

std::unique_lock<std::mutex> SessionLog::loadedLock() const {
  std::unique_lock lock(lock_);
  loadedChanged_.wait(lock, [this] { return loaded_; });
  return lock;
}

bool SessionLog::isLoaded() const {
  std::lock_guard lock(lock_);
  return loaded_;
}

int64_t SessionLog::seq() const {
  auto lock = loadedLock();
  return seq_;
}

std::vector<ChairSession> SessionLog::all() const {
  auto lock = loadedLock();
  std::vector<ChairSession> copy;
  copy.reserve(sessions_.size());
  for (const auto& session : sessions_) {
    copy.push_back(session->unpack());
  }
  return copy;
}

std::optional<ChairSession> SessionLog::last() const {
  auto lock = loadedLock();
  if (sessions_.empty()) {
    return std::nullopt;
  }
  return sessions_.back()->unpack();
}

bool SessionLog::record(double connected, double active, double game, int64_t steps, double meters,
                        const std::optional<std::string>& serial, const std::string& estimator,
                        Date now) {
  if (!(connected > 0)) {
    return false;
  }
  // A figure JSON cannot hold would make the whole file unreadable once saved.
  if (!finite(connected) || !finite(active) || !finite(game) || !finite(meters) ||
      !finite(now.secondsSince1970) || std::fabs(now.secondsSince1970) > 1e15) {
    return false;
  }
  auto lock = loadedLock();
  const auto minute = static_cast<int64_t>(std::floor(now.secondsSince1970 / 60));
  seq_ += 1;
  unsaved_ = true;
  const std::string key = upper(serial.value_or(""));

  bool continues = false;
  if (!sessions_.empty()) {
    const PackedSession& last = *sessions_.back();
    continues = now - last.end() <= gap + connected && last.serial().value_or("") == key;
  }
  ChairSession session;
  if (continues) {
    session = sessions_.back()->unpack();
  } else {
    // The session before has ended: the whole file takes it in with the next save.
    wholeDue_ = true;
    session = ChairSession{makeRandomUUID(),
                           key.empty() ? std::nullopt : std::optional<std::string>(key),
                           now - std::min(connected, 60.0),
                           now,
                           {},
                           estimator,
                           seq_};
  }
  session.end = now;
  session.seq = seq_;
  session.estimator = estimator;
  if (session.minutes.empty() || session.minutes.back().minute != minute) {
    session.minutes.emplace_back(minute);
  }
  ChairMinute& m = session.minutes.back();
  m.connected += connected;
  m.active += active;
  m.game += game;
  if (steps > 0 || meters > 0) {
    m.steps += steps;
    m.meters = m.meters.value_or(0) + meters;
    m.rev += 1;
  }
  // A snapshot being written may still hold the one this replaces.
  auto packed = std::make_shared<const PackedSession>(session);
  if (continues) {
    sessions_.back() = std::move(packed);
  } else {
    sessions_.push_back(std::move(packed));
  }
  if (prune(now)) {
    wholeDue_ = true;
  }
  return true;
}

bool SessionLog::prune(Date now) {
  const Date cutoff = now - keepDays * 86400;
  if (sessions_.empty() || !(sessions_.front()->end() < cutoff)) {
    return false;
  }
  std::erase_if(sessions_, [&](const auto& s) { return s->end() < cutoff; });
  return true;
}

bool SessionLog::insert(ChairSession session) {
  if (!session.isFinite()) {
    return false;
  }
  auto lock = loadedLock();
  seq_ += 1;
  session.seq = seq_;
  auto place = std::find_if(sessions_.begin(), sessions_.end(),
                            [&](const auto& s) { return s->start() > session.start; });
  sessions_.insert(place, std::make_shared<const PackedSession>(session));
  unsaved_ = true;
  wholeDue_ = true;
  return true;
}

std::vector<ChairSession> SessionLog::sessions(Date from, Date to) const {
  auto lock = loadedLock();
  std::vector<ChairSession> result;
  for (const auto& s : sessions_) {
    if (s->end() >= from && s->start() <= to) {
      result.push_back(s->unpack());
    }
  }
  return result;
}

SessionLog::Page SessionLog::changes(int64_t since, int64_t limit) const {
  auto lock = loadedLock();
  std::vector<size_t> changed;
  for (size_t i = 0; i < sessions_.size(); ++i) {
    if (sessions_[i]->seq() > since) {
      changed.push_back(i);
    }
  }
  std::stable_sort(changed.begin(), changed.end(),
                   [&](size_t a, size_t b) { return sessions_[a]->seq() < sessions_[b]->seq(); });
  const size_t count = limit > 0 ? std::min(changed.size(), static_cast<size_t>(limit)) : 0;
  Page page;
  page.sessions.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    page.sessions.push_back(sessions_[changed[i]]->unpack());
  }
  page.more = count < changed.size();
  if (!page.more) {
    page.seq = seq_;
  } else if (!page.sessions.empty()) {
    page.seq = page.sessions.back().seq;
  } else {
    page.seq = since;
  }
  return page;
}

std::vector<ChairDay> SessionLog::days(int count, Date now, const Calendar& calendar) const {
  // Reaches one day further back than the count, so the whole first day is covered whatever the
  // time of now. Widening before the addition keeps the largest int from overflowing.
  const Date from =
      calendar.adding(-(static_cast<int64_t>(count) + 1), now).value_or(Date::distantPast());
  const auto list = sessions(from, Date::distantFuture());
  // Works on copies after the lock is released, so the summing does not hold up recording.
  return ChairStats::days(list, count, now, calendar);
}

void SessionLog::save() {
  post(false);
}

void SessionLog::saveWhole() {
  post(true);
}

void SessionLog::post(bool whole) {
  auto job = std::make_shared<SaveJob>();
  {
    auto lock = loadedLock();
    const bool pending = unsaved_ || wholeDue_ || (whole && journaled_);
    if (!pending) {
      return;
    }
    if (!url_) {
      unsaved_ = wholeDue_ = journaled_ = false;  // in memory only
      return;
    }
    // A whole save still waiting in the queue would be replaced by this one, so this
    // one is whole too.
    job->whole = whole || wholeDue_ || wholeQueued_ || sessions_.empty();
    if (job->whole) {
      job->snapshot.sessions.assign(sessions_.begin(), sessions_.end());
      wholeQueued_ = true;
      journaled_ = false;
    } else {
      job->open = sessions_.back();
      journaled_ = true;
    }
    job->snapshot.seq = seq_;
    unsaved_ = wholeDue_ = false;
  }
  writer_.post([this, job] { write(*job); });
}

void SessionLog::write(const SaveJob& job) {
  if (job.whole) {
    {
      std::lock_guard lock(lock_);
      wholeQueued_ = false;  // under way: no later save can replace it any more
    }
    writeWhole(job.snapshot);
  } else {
    writeJournal(job.open->unpack(), job.snapshot.seq);
  }
}

namespace {

// Makes the renames and removals in the folder so far durable before the next one.
void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

void SessionLog::writeWhole(const Snapshot& snapshot) {
  try {
    const auto bytes = SessionLogEncoder::encode(snapshot.sessions, snapshot.seq);
    if (!bytes) {
      throw std::runtime_error("the log could not be encoded");
    }
    if (setAsideFirst_) {
      // Keep the history we could not read: never write over it.
      if (const auto aside = DataFile::setAside(*url_)) {
        health_.keptAside(*aside);
      }
      setAsideFirst_ = false;
    }
    DataFile::writeAtomically(*url_, *bytes, 0600);
    fileSeq_ = snapshot.seq;
    health_.succeeded();
  } catch (const std::exception& error) {
    health_.failed(error);
    std::lock_guard lock(lock_);
    wholeDue_ = true;  // try again with the next save
    return;
  }
  // The file holds what the journal held: once its rename is on disk, the journal goes.
  bool synced = false;
  for (int slot = 0; slot < SessionJournal::slots; ++slot) {
    const auto journal = SessionJournal::beside(*url_, slot);
    std::error_code ignored;
    if (std::filesystem::exists(journal, ignored)) {
      if (!synced) {
        syncFolder(url_->parent_path());
        synced = true;
      }
      std::filesystem::remove(journal, ignored);
    }
  }
  journalSlot_ = 0;
}

void SessionLog::writeJournal(const ChairSession& open, int64_t seq) {
  try {
    const auto bytes = SessionJournal::encode(open, seq, fileSeq_);
    if (!bytes) {
      throw std::runtime_error("the open session could not be encoded");
    }
    // Over the older of the two files: one flush, where a rename would take two.
    DataFile::writeInPlace(SessionJournal::beside(*url_, journalSlot_), *bytes, 0600);
    journalSlot_ = (journalSlot_ + 1) % SessionJournal::slots;
    health_.succeeded();
  } catch (const std::exception& error) {
    health_.failed(error);
    std::lock_guard lock(lock_);
    wholeDue_ = true;  // the whole file takes it instead
  }
}

bool SessionLog::flush() {
  writer_.waitIdle();
  auto lock = loadedLock();
  return !unsaved_ && !wholeDue_;
}

}  // namespace oskavel
