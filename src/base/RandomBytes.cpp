#include "base/RandomBytes.h"

#include <openssl/rand.h>

#include <limits>
#include <stdexcept>

namespace oskavel {

void RandomBytes::fill(std::span<uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("the system's secure random source failed");
  }
}

Bytes RandomBytes::make(std::size_t count) {
  Bytes bytes(count);
  fill(bytes);
  return bytes;
}

}  // namespace oskavel
