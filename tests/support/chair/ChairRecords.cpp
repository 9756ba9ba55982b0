/*
 * Builds the chair's outgoing bytes in three layers. Angles become 16-bit values, the values
 * become a plain or ECB frame, and a strong frame wraps any plaintext with a length, an IV, the
 * CBC ciphertext and a MAC block. The pose and text builders only prepare the plaintext and pass
 * it to strongFrame. The functions keep no state, so equal arguments give equal bytes.
 */
#include "support/chair/ChairRecords.h"

#include <algorithm>
#include <cmath>

#include "chair/protocol/AES128.h"

namespace oskavel {

namespace {

// Low byte first. The cast to unsigned keeps the two's-complement bits, so -2 becomes 0xFFFE and
// goes out as FE FF.
void appendValues(Bytes& out, const ChairRecords::Values& values) {
  for (int16_t value : values) {
    const auto bits = static_cast<uint16_t>(value);
    out.push_back(static_cast<uint8_t>(bits & 0xFF));
    out.push_back(static_cast<uint8_t>(bits >> 8));
  }
}

}  // namespace

int16_t ChairRecords::rawFromDegrees(double degrees) {
  // Full scale is 180 degrees: 90 gives 16383.5, which rounds away from zero to 16384. Clamping
  // comes before the cast because 200 degrees would give 36408, which int16_t cannot hold.
  const double scaled = std::round(degrees * 32767.0 / 180.0);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

ChairRecords::Values ChairRecords::rawFromDegrees(const std::array<double, 7>& degrees) {
  Values values{};
  for (size_t k = 0; k < 7; ++k) {
    values[k] = rawFromDegrees(degrees[k]);
  }
  return values;
}

Bytes ChairRecords::plainFrame(const Values& values) {
  Bytes frame{'#', '!'};
  appendValues(frame, values);
  return frame;
}

Bytes ChairRecords::ecbFrame(const Values& values, std::span<const uint8_t> ecbKey) {
  Bytes block;
  appendValues(block, values);
  // Seven values fill 14 bytes, and ECB needs a whole 16-byte block.
  block.resize(16, 0);
  Bytes frame{'$', '*'};
  const Bytes cipher = AES128::ecbEncrypt(ecbKey, block);
  frame.insert(frame.end(), cipher.begin(), cipher.end());
  return frame;
}

Bytes ChairRecords::strongFrame(std::span<const uint8_t> plaintext, std::span<const uint8_t> k1,
                                std::span<const uint8_t> k2, std::span<const uint8_t> iv) {
  const size_t plen = plaintext.size();
  // Rounds up to whole blocks: 16 stays 16 and 17 becomes 32. An empty plaintext still gets one
  // block of zeros.
  const size_t padded = plen == 0 ? 16 : (plen + 15) / 16 * 16;
  Bytes plain(plaintext.begin(), plaintext.end());
  plain.resize(padded, 0);
  const Bytes cipher = AES128::cbcEncrypt(k1, iv, plain);
  // This second pass runs over the ciphertext, not the plaintext, and only its last block enters
  // the frame.
  const Bytes chained = AES128::cbcEncrypt(k2, iv, cipher);
  // The length goes high byte first, unlike the pose values, and counts the bytes before padding:
  // a 16-byte pose gives 00 10.
  Bytes frame{'$', '*', static_cast<uint8_t>(plen >> 8 & 0xFF), static_cast<uint8_t>(plen & 0xFF)};
  frame.insert(frame.end(), iv.begin(), iv.end());
  frame.insert(frame.end(), cipher.begin(), cipher.end());
  if (chained.size() >= 16) {
    frame.insert(frame.end(), chained.end() - 16, chained.end());
  }
  frame.push_back(0xB3);
  frame.push_back(0xB6);
  return frame;
}

Bytes ChairRecords::strongPose(const Values& values, std::span<const uint8_t> k1,
                               std::span<const uint8_t> k2, std::span<const uint8_t> iv) {
  return strongFrame(plainFrame(values), k1, k2, iv);
}

Bytes ChairRecords::strongText(std::string_view text, std::span<const uint8_t> k1,
                               std::span<const uint8_t> k2, std::span<const uint8_t> iv) {
  return strongFrame(bytesOf(text), k1, k2, iv);
}

Bytes ChairRecords::identityBlock(std::string_view serial, std::span<const uint8_t> raw,
                                  std::span<const uint8_t> key2, std::string_view prefix) {
  Bytes block = bytesOf(prefix);
  block.insert(block.end(), {'S', 'N', '='});
  // Cutting and then padding fixes the field at 26 bytes, so the fields after it keep their
  // offsets for any serial.
  std::string padded(serial.substr(0, 26));
  padded.resize(26, ' ');
  block.insert(block.end(), padded.begin(), padded.end());
  block.push_back('\n');
  block.insert(block.end(), {'R', 'a', 'w', '='});
  block.insert(block.end(), raw.begin(), raw.end());
  block.push_back('\n');
  for (char c : std::string_view("Signed=")) {
    block.push_back(static_cast<uint8_t>(c));
  }
  const Bytes signature = AES128::ecbEncrypt(key2, raw);
  block.insert(block.end(), signature.begin(), signature.end());
  return block;
}

Bytes ChairRecords::line(std::string_view text) {
  Bytes bytes = bytesOf(text);
  bytes.push_back('\r');
  bytes.push_back('\n');
  return bytes;
}

}  // namespace oskavel
