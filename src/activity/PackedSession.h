#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "activity/ChairSession.h"
#include "base/Date.h"

namespace oskavel {

// A session as the session log keeps it in memory: what places it (id, start, end,
// sequence number) at hand, and its minutes packed into a few bytes each where a
// ChairMinute takes 64, unpacked whole when the session is read. Packing loses
// nothing: a figure with no short exact form keeps its eight bytes, and a negative
// zero stays one.
class PackedSession {
 public:
  explicit PackedSession(const ChairSession& session);

  ChairSession unpack() const;

  const std::string& id() const { return head_.id; }
  const std::optional<std::string>& serial() const { return head_.serial; }
  Date start() const { return head_.start; }
  Date end() const { return head_.end; }
  int64_t seq() const { return head_.seq; }
  size_t minuteCount() const { return count_; }
  // What it takes in memory, itself included.
  size_t memoryBytes() const;

 private:
  ChairSession head_;    // everything but the minutes
  std::string minutes_;  // the packed minutes, in recorded order
  size_t count_ = 0;
};

}  // namespace oskavel
