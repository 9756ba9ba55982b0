// OskavelParser::feed under any bytes in any chunking: never a crash, the buffer
// stays bounded, and every frame holds seven angles within ±180.006 degrees.
//
// Input: byte 0 chooses the keys (bit 0: the chair's pair, bit 1: an "ecb" key),
// byte 1 seeds the chunk sizes, the rest is the stream.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/Hex.h"
#include "chair/protocol/OskavelParser.h"

using oskavel::OskavelKeys;
using oskavel::OskavelParser;

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) {
    return 0;
  }
  const uint8_t flags = data[0];
  uint32_t chunking = data[1] | 1u;
  OskavelParser parser(flags & 2 ? *oskavel::Hex::bytes("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf")
                                 : oskavel::Bytes{});
  if (flags & 1) {
    parser.setKeys(
        OskavelKeys{"000102030405060708090a0b0c0d0e0f", "101112131415161718191a1b1c1d1e1f"});
  }
  const std::span<const uint8_t> stream(data + 2, size - 2);
  size_t at = 0;
  while (at < stream.size()) {
    chunking = chunking * 1103515245u + 12345u;
    const size_t length = std::min<size_t>(stream.size() - at, 1 + (chunking >> 16) % 300);
    for (const auto& event : parser.feed(stream.subspan(at, length))) {
      if (const auto* frame = event.asFrame()) {
        for (double angle : frame->v) {
          check(std::isfinite(angle) && std::fabs(angle) <= 180.006);
        }
      }
    }
    check(parser.buf().size() <= 4096);
    at += length;
  }
  return 0;
}
