#pragma once

#include <cstdint>
#include <span>

#include "base/Bytes.h"

namespace oskavel {

// AES-128 (FIPS 197) without padding, through OpenSSL. Every routine returns exactly
// as many bytes as it was given, or nothing (an empty result) when the key or IV is
// not 16 bytes, the data is empty or not whole 16-byte blocks, or the cipher fails.
struct AES128 {
  static Bytes ecbEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> data);
  static Bytes ecbDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> data);
  static Bytes cbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                          std::span<const uint8_t> data);
  static Bytes cbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                          std::span<const uint8_t> data);
};

}  // namespace oskavel
