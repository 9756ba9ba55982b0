#pragma once

#include <cstddef>
#include <string_view>

namespace oskavel {

// Whether two secrets (tokens, hashes, states) are equal, looking at every byte
// whatever the first difference, so the time taken tells nothing but their lengths.
inline bool equalInConstantTime(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace oskavel
