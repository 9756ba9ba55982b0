#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "activity/ChairSession.h"

namespace oskavel {

// The open session, written beside the session log between its whole saves: a save
// while a session runs costs that session, not the whole history. It holds the log's
// last session as it stood, the log's sequence number then, and the sequence number of
// the whole file it continues, so a journal that a later whole save has overtaken
// (or one of another file) is never applied.
struct SessionJournal {
  ChairSession session;
  int64_t seq = 0;
  int64_t base = 0;

  // The journal is two files beside "sessions.json", "sessions.journal" and
  // "sessions.journal.2", each overwritten in its turn: a write cut short leaves a
  // part that does not decode, and the other file holds the save before it.
  static constexpr int slots = 2;
  static std::filesystem::path beside(const std::filesystem::path& log, int slot = 0);
  // None when a figure is not finite or a text not UTF-8.
  static std::optional<std::string> encode(const ChairSession& session, int64_t seq, int64_t base);
  // None for anything but a whole journal.
  static std::optional<SessionJournal> decode(std::string_view bytes);
};

}  // namespace oskavel
