/*
 * Checks a text's length, then each position for a dash or a hexadecimal digit.
 */
#include "account/AccountIds.h"

#include <cctype>

namespace oskavel {

bool isUUID(const std::string& text) {
  if (text.size() != 36) {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // isxdigit is undefined for negative values, which a plain char can hold.
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace oskavel
