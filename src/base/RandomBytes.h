#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/Bytes.h"

namespace oskavel {

// Bytes from the system's secure random source, for keys, IVs, nonces, tokens, codes
// and identifiers. Without a working source no such value may be made at all, so
// both throw std::runtime_error rather than hand out guessable bytes.
struct RandomBytes {
  static void fill(std::span<uint8_t> bytes);
  static Bytes make(std::size_t count);
};

}  // namespace oskavel
