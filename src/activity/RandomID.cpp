/*
 * Builds a UUID from 16 random bytes by fixing its version and variant bits, then writing it as
 * hyphenated hex.
 */
#include "activity/RandomID.h"

#include <array>
#include <cstdint>

#include "base/Hex.h"
#include "base/RandomBytes.h"

namespace oskavel {

std::string makeRandomUUID() {
  std::array<uint8_t, 16> bytes{};
  RandomBytes::fill(bytes);
  // The upper half of byte 6 becomes 4 and the top two bits of byte 8 become binary 10: 0xff turns
  // into 0x4f and 0xbf.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
  std::string text = Hex::string(bytes);
  // Each position counts the hyphens already inserted, so the order matters: 13 is hex digit 12
  // plus one hyphen.
  for (size_t at : {8, 13, 18, 23}) {
    text.insert(at, 1, '-');
  }
  return text;
}

}  // namespace oskavel
