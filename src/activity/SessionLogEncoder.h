#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activity/ChairSession.h"
#include "activity/PackedSession.h"

namespace oskavel {

// Writes "sessions.json" straight from the records into one buffer, without building a
// JSON tree first: a 400-day log is encoded in a fraction of the time and memory. The
// bytes are exactly those of the JSON library's compact form of the same records (keys
// in the records' order, its number format), so files written before and after read
// the same. A figure that is not a finite number, or a text that is not UTF-8, makes
// the whole encoding fail: JSON could not hold it.
class SessionLogEncoder {
 public:
  // The session log's own form in memory, unpacked one session at a time.
  static std::optional<std::string> encode(
      const std::vector<std::shared_ptr<const PackedSession>>& sessions, int64_t seq);
  static std::optional<std::string> encode(const std::vector<ChairSession>& sessions, int64_t seq);
  // One session object, as it stands in the file.
  static std::optional<std::string> encodeSession(const ChairSession& session);

 private:
  explicit SessionLogEncoder(std::string& out) : out_(out) {}

  bool session(const ChairSession& session);
  void minute(const ChairMinute& minute);
  void integer(int64_t value);
  bool number(double value);
  bool text(const std::string& value);

  std::string& out_;
  bool finite_ = true;

  // `minutes(entry)` says how many minutes an entry holds, `get(entry)` gives its session.
  template <class Sessions, class Minutes, class Get>
  static std::optional<std::string> encodeAll(const Sessions& sessions, int64_t seq,
                                              Minutes minutes, Get get);
};

}  // namespace oskavel
