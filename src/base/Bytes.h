#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace oskavel {

// Raw bytes: the chair's stream, keys, commands, random draws and digests.
using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace oskavel
