// Key text import: the key file's JSON form, else a scan of free text for serials
// ("XXXXXXXX-XXXXXXXX-XXXXXXXX" in hex) and keys (runs of exactly 32 or 64 hex digits).
#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/StrictJson.h"
#include "chair/keys/KeyStore.h"
#include "chair/protocol/TextCase.h"

namespace oskavel {

namespace {

// Three groups of 8 hex digits and two dashes: 8 + 1 + 8 + 1 + 8 = 26, which puts the dashes at
// offsets 8 and 17.
constexpr size_t serialLength = 26;

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool serialAt(std::string_view text, size_t at) {
  if (at + serialLength > text.size()) {
    return false;
  }
  for (size_t k = 0; k < serialLength; ++k) {
    const char c = text[at + k];
    if (k == 8 || k == 17 ? c != '-' : !isHex(c)) {
      return false;
    }
  }
  return true;
}

// A serial or key found in free text, with its offset so that the two separate scans can be merged
// back into reading order.
struct Token {
  size_t position;
  std::string text;
  bool serial;
};

std::optional<std::vector<KeyStore::Parsed>> parseJSON(std::string_view text) {
  const auto json = StrictJson::parse(text);
  // An empty object is refused as well, which sends the text on to the free-text scan.
  if (!json || !json->is_object() || json->empty()) {
    return std::nullopt;
  }
  try {
    std::vector<KeyStore::Parsed> pairs;
    for (const auto& [serial, value] : json->items()) {
      pairs.push_back({KeyStore::upper(serial), value.get<OskavelKeys>()});
    }
    return pairs;
  } catch (const nlohmann::json::exception&) {
    // One value that does not decode discards all pairs of the JSON form; the caller then scans
    // the same text freely.
    return std::nullopt;
  }
}

}  // namespace

std::vector<KeyStore::Parsed> KeyStore::parse(std::string_view text) {
  if (auto pairs = parseJSON(text)) {
    return *pairs;
  }
  std::vector<Token> tokens;
  std::vector<size_t> serialStarts;
  for (size_t at = 0; at < text.size();) {
    if (serialAt(text, at)) {
      tokens.push_back({at, upper(text.substr(at, serialLength)), true});
      serialStarts.push_back(at);
      at += serialLength;
    } else {
      ++at;
    }
  }
  // Keys: whole runs of hex digits (no hex digit on either side) of 32 or 64.
  for (size_t at = 0; at < text.size();) {
    if (!isHex(text[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && isHex(text[end])) {
      ++end;
    }
    const size_t length = end - at;
    // A serial's last group can run straight into more digits: with 24 following, a run of 32
    // starts at offset 18 of the serial and must not pass for a key.
    const bool insideSerial = std::any_of(serialStarts.begin(), serialStarts.end(), [&](size_t s) {
      return at >= s && at < s + serialLength;
    });
    if ((length == 32 || length == 64) && !insideSerial) {
      tokens.push_back({at, TextCase::lower(text.substr(at, length)), false});
    }
    // Jumps past the whole run, so 40 digits in a row never yield a 32-digit key cut from them.
    at = end;
  }
  std::sort(tokens.begin(), tokens.end(),
            [](const Token& a, const Token& b) { return a.position < b.position; });

  std::vector<Parsed> pairs;
  std::optional<std::string> serial;
  std::vector<std::string> pending;
  // Keys pair up in reading order under the latest serial, which stays in force: a serial followed
  // by four keys gives two pairs with that serial.
  for (auto& token : tokens) {
    if (token.serial) {
      serial = std::move(token.text);
      // A single key left waiting is dropped, so a pair never spans two serials.
      pending.clear();
      continue;
    }
    pending.push_back(std::move(token.text));
    if (pending.size() == 2) {
      pairs.push_back({serial, OskavelKeys{pending[0], pending[1]}});
      pending.clear();
    }
  }
  return pairs;
}

}  // namespace oskavel
