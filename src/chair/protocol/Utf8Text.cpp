/*
 * Decodes chair bytes into valid UTF-8 and trims line ends. decode() walks the input while
 * validSequence() tells it, at each position, either how many bytes to copy or how many to replace
 * with a single U+FFFD.
 */
#include "chair/protocol/Utf8Text.h"

namespace oskavel {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool isContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the valid sequence at `at`, or 0 when it is invalid. On an invalid
// sequence, `skip` holds the length of its maximal subpart (at least 1).
size_t validSequence(std::span<const uint8_t> bytes, size_t at, size_t& skip) {
  const uint8_t lead = bytes[at];
  skip = 1;
  if (lead < 0x80) {
    return 1;
  }
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F would
    // be a surrogate; F0 and F4 are narrowed likewise against overlong forms and values past
    // U+10FFFF.
    if (lead == 0xE0) {
      low = 0xA0;
    } else if (lead == 0xED) {
      high = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) {
      low = 0x90;
    } else if (lead == 0xF4) {
      high = 0x8F;
    }
  } else {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if (at + k >= bytes.size()) {
      return 0;
    }
    const uint8_t byte = bytes[at + k];
    const bool inRange = k == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
    if (!inRange) {
      return 0;
    }
    // Counts the bytes accepted so far: for E2 82 41 the loop stops at 41 with skip 2, so decode()
    // writes one U+FFFD and reads 41 afresh as "A".
    skip = k + 1;
  }
  return length;
}

}  // namespace

std::string Utf8Text::decode(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    size_t skip = 1;
    if (size_t length = validSequence(bytes, at, skip); length > 0) {
      text.append(reinterpret_cast<const char*>(bytes.data() + at), length);
      at += length;
    } else {
      text += replacement;
      at += skip;
    }
  }
  return text;
}

// The result points into the caller's text, which must outlive it.
std::string_view Utf8Text::trimLineEnds(std::string_view text) {
  auto trimmed = [](char c) {
    return c == '\r' || c == '\n' || c == '\t' || c == ' ' || c == '\0';
  };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && trimmed(text[begin])) {
    ++begin;
  }
  while (end > begin && trimmed(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

}  // namespace oskavel
