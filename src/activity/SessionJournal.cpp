/*
 * Names the journal's files and turns one open session with its two sequence numbers into JSON
 * text and back.
 */
#include "activity/SessionJournal.h"

#include <exception>

#include "activity/SessionLogEncoder.h"
#include "base/StrictJson.h"

namespace oskavel {

std::filesystem::path SessionJournal::beside(const std::filesystem::path& log, int slot) {
  const std::string name = log.stem().string() + ".journal";
  // Slots count from 0 but names from 1, so slot 1 gets the suffix ".2".
  return log.parent_path() / (slot == 0 ? name : name + "." + std::to_string(slot + 1));
}

std::optional<std::string> SessionJournal::encode(const ChairSession& session, int64_t seq,
                                                  int64_t base) {
  auto encoded = SessionLogEncoder::encodeSession(session);
  if (!encoded) {
    return std::nullopt;
  }
  // The session is already JSON text, so it is spliced in unquoted.
  return R"({"base":)" + std::to_string(base) + R"(,"seq":)" + std::to_string(seq) +
         R"(,"session":)" + *encoded + "}";
}

std::optional<SessionJournal> SessionJournal::decode(std::string_view bytes) {
  try {
    auto root = StrictJson::parse<Json>(bytes);
    if (!root) {
      return std::nullopt;
    }
    StrictJson::object(*root);
    SessionJournal journal;
    journal.base = StrictJson::integer(*root, "base");
    journal.seq = StrictJson::integer(*root, "seq");
    if (!root->contains("session")) {
      return std::nullopt;
    }
    journal.session = root->at("session").get<ChairSession>();
    if (!journal.session.isFinite()) {
      return std::nullopt;
    }
    // Whether base and seq fit the log file is left to SessionLog::load.
    return journal;
  } catch (const std::exception&) {
    // A missing key or wrong type throws; as none, it lets the loader go on to the other slot.
    return std::nullopt;
  }
}

}  // namespace oskavel
