#pragma once

#include <string>
#include <string_view>

namespace oskavel {

// Letter case and blanks of serials and names. Serials are ASCII; letters beyond
// ASCII keep their case.
struct TextCase {
  static std::string upper(std::string_view text);
  static std::string lower(std::string_view text);
  // Without white space and line breaks at either end.
  static std::string trimWhitespace(std::string_view text);
};

}  // namespace oskavel
