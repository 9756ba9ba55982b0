#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace oskavel {

// The SHA-256 digest through OpenSSL.
struct Sha256 {
  static constexpr std::size_t size = 32;
  using Digest = std::array<uint8_t, size>;

  // The digest of the text's bytes. Throws std::runtime_error in the unlikely case
  // that OpenSSL cannot make one.
  static Digest digest(std::string_view bytes);
};

}  // namespace oskavel
