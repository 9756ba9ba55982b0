#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace oskavel {

// Hex text of keys, nonces, tokens, digests and identifiers.
struct Hex {
  // The bytes written in a hex text. Every character that is not a hex digit is
  // dropped, so spaces, colons and dashes may separate the digits; letter case does
  // not matter. Fewer than 32 digits, or an odd number, gives none: the routine
  // serves 16-byte keys and nonces.
  static std::optional<Bytes> bytes(std::string_view text);

  // Two lower-case digits per byte, no separators.
  static std::string string(std::span<const uint8_t> bytes);
};

}  // namespace oskavel
