/*
 * Draws random bytes from OpenSSL through one shared source. The source reports failure as false,
 * which the RandomBytes routines turn into an exception.
 */
#include "base/RandomBytes.h"

#include <openssl/rand.h>

#include <limits>
#include <stdexcept>

namespace oskavel {

namespace {

class SystemRandom final : public RandomSource {
 public:
  bool fill(std::span<uint8_t> bytes) const override {
    // RAND_bytes takes its length as an int, so a larger span is refused before the cast could
    // change its size.
    return bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()) &&
           RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
  }
};

}  // namespace

const RandomSource& RandomSource::system() {
  static const SystemRandom source;
  return source;
}

void RandomBytes::fill(std::span<uint8_t> bytes) {
  if (!RandomSource::system().fill(bytes)) {
    throw std::runtime_error("the system's secure random source failed");
  }
}

Bytes RandomBytes::make(std::size_t count) {
  Bytes bytes(count);
  fill(bytes);
  return bytes;
}

}  // namespace oskavel
