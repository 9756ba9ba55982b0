/*
 * Turns chair sessions into compact JSON text, appended piece by piece to one string that the
 * static encode functions own. Both whole-log forms go through encodeAll, which reserves the
 * buffer and hands the sessions one after another to session(), which writes the minutes, numbers
 * and texts in a fixed key order. An encoder object serves a single encoding: it refers to that
 * string and remembers in finite_ whether a number had to be refused. A failure can leave half an
 * object in the string, so the callers then drop it and return nothing.
 */
#include "activity/SessionLogEncoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace oskavel {

namespace {

// What one minute takes at most in the file, to reserve the buffer once.
constexpr size_t minuteBytes = 160;
constexpr size_t sessionBytes = 256;

}  // namespace

template <class Sessions, class Minutes, class Get>
std::optional<std::string> SessionLogEncoder::encodeAll(const Sessions& sessions, int64_t seq,
                                                        Minutes minutes, Get get) {
  // Two sessions of 3 minutes each reserve 32 + 2 * (256 + 3 * 160) = 1504 bytes. This is only an
  // estimate: a longer text makes the string grow.
  size_t size = 32;
  for (const auto& entry : sessions) {
    size += sessionBytes + minutes(entry) * minuteBytes;
  }
  std::string out;
  out.reserve(size);
  SessionLogEncoder encoder(out);
  out += R"({"sessions":[)";
  bool first = true;
  for (const auto& entry : sessions) {
    if (!first) {
      out += ',';
    }
    first = false;
    // For packed sessions get() returns a temporary that ends with this condition, so no two
    // unpacked sessions exist at once.
    if (!encoder.session(get(entry))) {
      return std::nullopt;
    }
  }
  out += R"(],"seq":)";
  encoder.integer(seq);
  out += '}';
  return out;
}

std::optional<std::string> SessionLogEncoder::encode(
    const std::vector<std::shared_ptr<const PackedSession>>& sessions, int64_t seq) {
  return encodeAll(
      sessions, seq, [](const auto& p) { return p->minuteCount(); },
      [](const auto& p) { return p->unpack(); });
}

std::optional<std::string> SessionLogEncoder::encode(const std::vector<ChairSession>& sessions,
                                                     int64_t seq) {
  return encodeAll(
      sessions, seq, [](const ChairSession& s) { return s.minutes.size(); },
      [](const ChairSession& s) -> const ChairSession& { return s; });
}

std::optional<std::string> SessionLogEncoder::encodeSession(const ChairSession& session) {
  std::string out;
  out.reserve(sessionBytes + session.minutes.size() * minuteBytes);
  SessionLogEncoder encoder(out);
  if (!encoder.session(session)) {
    return std::nullopt;
  }
  return out;
}

bool SessionLogEncoder::session(const ChairSession& s) {
  out_ += R"({"id":)";
  bool ok = text(s.id);
  if (s.serial) {
    out_ += R"(,"serial":)";
    // The call stands before && so that it still runs, and writes, after an earlier failure.
    ok = text(*s.serial) && ok;
  }
  out_ += R"(,"start":)";
  ok = number(s.start.secondsSince1970) && ok;
  out_ += R"(,"end":)";
  ok = number(s.end.secondsSince1970) && ok;
  out_ += R"(,"minutes":[)";
  for (size_t i = 0; i < s.minutes.size(); ++i) {
    if (i > 0) {
      out_ += ',';
    }
    // minute() drops the results of number(); a refused figure reaches the return below through
    // finite_.
    minute(s.minutes[i]);
  }
  out_ += R"(],"estimator":)";
  ok = text(s.estimator) && ok;
  out_ += R"(,"seq":)";
  integer(s.seq);
  out_ += '}';
  return ok && finite_;
}

void SessionLogEncoder::minute(const ChairMinute& m) {
  out_ += R"({"minute":)";
  integer(m.minute);
  out_ += R"(,"connected":)";
  number(m.connected);
  out_ += R"(,"active":)";
  number(m.active);
  out_ += R"(,"game":)";
  number(m.game);
  out_ += R"(,"steps":)";
  integer(m.steps);
  if (m.meters) {
    out_ += R"(,"meters":)";
    number(*m.meters);
  }
  out_ += R"(,"rev":)";
  integer(m.rev);
  out_ += '}';
}

void SessionLogEncoder::integer(int64_t value) {
  char digits[24];
  // The longest int64_t, the minimum with its sign, takes 20 characters, so the conversion cannot
  // run out of room.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, static_cast<size_t>(end - digits));
}

bool SessionLogEncoder::number(double value) {
  if (!std::isfinite(value)) {
    finite_ = false;
    return false;
  }
  // The JSON library's own shortest round-trip form ("60.0", "1.5e-05"), so the bytes
  // match what it writes.
  char digits[64];
  const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, static_cast<size_t>(end - digits));
  return true;
}

bool SessionLogEncoder::text(const std::string& value) {
  // Identifiers and serials are plain ASCII: no escapes, nothing to check.
  const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
    // Bytes from 0x80 up fail this whether char is signed or not, so the library checks and
    // escapes such text.
    return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
  });
  if (plain) {
    out_ += '"';
    out_ += value;
    out_ += '"';
    return true;
  }
  try {
    out_ += nlohmann::ordered_json(value).dump(-1, ' ', false,
                                               nlohmann::ordered_json::error_handler_t::strict);
    return true;
  } catch (const nlohmann::ordered_json::exception&) {
    return false;  // not UTF-8
  }
}

}  // namespace oskavel
