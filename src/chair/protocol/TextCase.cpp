#include "chair/protocol/TextCase.h"

#include <array>

namespace oskavel {

std::string TextCase::upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return result;
}

std::string TextCase::lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return result;
}

namespace {

// The length of the white space or line break that starts (or, with `atEnd`, ends)
// the text, or 0. ASCII blanks, NEL, no-break space, the Unicode spaces U+2000 to
// U+200A, line and paragraph separators, narrow no-break, medium and ideographic space.
size_t blankAt(std::string_view text, bool atEnd) {
  static constexpr std::array<std::string_view, 8> multiByte = {
      "\xC2\x85",     "\xC2\xA0",     "\xE2\x80\xA8", "\xE2\x80\xA9",
      "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xE1\x9A\x80"};
  if (text.empty()) {
    return 0;
  }
  const char c = atEnd ? text.back() : text.front();
  if (c == ' ' || (c >= '\t' && c <= '\r')) {
    return 1;
  }
  for (auto blank : multiByte) {
    if (atEnd ? text.ends_with(blank) : text.starts_with(blank)) {
      return blank.size();
    }
  }
  // U+2000 to U+200A: E2 80 80 to E2 80 8A.
  const auto candidate =
      atEnd ? text.substr(text.size() >= 3 ? text.size() - 3 : 0, 3) : text.substr(0, 3);
  if (candidate.size() == 3 && candidate[0] == '\xE2' && candidate[1] == '\x80' &&
      static_cast<unsigned char>(candidate[2]) >= 0x80 &&
      static_cast<unsigned char>(candidate[2]) <= 0x8A) {
    return 3;
  }
  return 0;
}

}  // namespace

std::string TextCase::trimWhitespace(std::string_view text) {
  while (size_t n = blankAt(text, false)) {
    text.remove_prefix(n);
  }
  while (size_t n = blankAt(text, true)) {
    text.remove_suffix(n);
  }
  return std::string(text);
}

}  // namespace oskavel
