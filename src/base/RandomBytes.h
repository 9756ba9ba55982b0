#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/Bytes.h"

namespace oskavel {

// A source of secure random bytes: the system's, or one a test hands in where a
// failing source must be played.
class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // Fills the bytes; false when the source failed, and then none of them may be used.
  virtual bool fill(std::span<uint8_t> bytes) const = 0;

  // The system's secure random source.
  static const RandomSource& system();
};

// Bytes from the system's secure random source, for keys, IVs, nonces, tokens, codes
// and identifiers. Without a working source no such value may be made at all, so
// both throw std::runtime_error rather than hand out guessable bytes.
struct RandomBytes {
  static void fill(std::span<uint8_t> bytes);
  static Bytes make(std::size_t count);
};

}  // namespace oskavel
