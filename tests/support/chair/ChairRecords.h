#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace oskavel {

// The records a chair sends, byte for byte, built for tests and the emulator.
struct ChairRecords {
  using Values = std::array<int16_t, 7>;

  // The 16-bit value the chair sends for an angle in degrees (rounded, clamped).
  static int16_t rawFromDegrees(double degrees);
  static Values rawFromDegrees(const std::array<double, 7>& degrees);

  // "#!" and the seven values, little-endian: 16 bytes.
  static Bytes plainFrame(const Values& values);
  // "$*" and one AES-128-ECB block of the seven values (bytes 14 and 15 zero): 18 bytes.
  static Bytes ecbFrame(const Values& values, std::span<const uint8_t> ecbKey);
  // A strong frame of `plaintext`: its length field is plaintext.size(), the plaintext
  // is padded with zero bytes to whole blocks, ciphered under k1 with `iv`, and the
  // MAC is the last CBC block of the ciphertext under k2 with the same IV.
  static Bytes strongFrame(std::span<const uint8_t> plaintext, std::span<const uint8_t> k1,
                           std::span<const uint8_t> k2, std::span<const uint8_t> iv);
  // A strong pose frame: plaintext "#!" and the seven values, length field 16.
  static Bytes strongPose(const Values& values, std::span<const uint8_t> k1,
                          std::span<const uint8_t> k2, std::span<const uint8_t> iv);
  static Bytes strongText(std::string_view text, std::span<const uint8_t> k1,
                          std::span<const uint8_t> k2, std::span<const uint8_t> iv);

  // "SN=" serial (26 bytes, padded with spaces or cut) LF "Raw=" raw (16) LF
  // "Signed=" and raw encrypted with AES-128-ECB under key2: 74 bytes. With a prefix
  // (the chair answers identity requests with "CMD:") it comes first.
  static Bytes identityBlock(std::string_view serial, std::span<const uint8_t> raw,
                             std::span<const uint8_t> key2, std::string_view prefix = "");

  // A text line as the chair ends it: the text, CR, LF.
  static Bytes line(std::string_view text);
};

}  // namespace oskavel
