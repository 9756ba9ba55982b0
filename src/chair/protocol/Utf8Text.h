#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace oskavel {

// Text helpers for what the chair sends.
struct Utf8Text {
  // The bytes as UTF-8, each invalid sequence (maximal subpart) replaced by U+FFFD.
  static std::string decode(std::span<const uint8_t> bytes);
  // The text without CR, LF, TAB, space and NUL at either end.
  static std::string_view trimLineEnds(std::string_view text);
};

}  // namespace oskavel
