#include "chair/protocol/OskavelParser.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <string>

#include "chair/protocol/Utf8Text.h"

namespace oskavel {

namespace {

constexpr size_t plainLength = 16;
constexpr size_t ecbLength = 18;
constexpr size_t identityLength = 74;
constexpr size_t maxLineLength = 160;
constexpr size_t trimAbove = 4096;
constexpr size_t trimKeep = 512;

bool startsWith(std::span<const uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool contains(std::span<const uint8_t> bytes, std::string_view needle) {
  return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// Whether a complete line is one of the chair's lines that count: a command reply
// (but not the "CMD:SN=" that starts an identity block), the banner or a firmware line.
bool lineCounts(std::span<const uint8_t> line) {
  return contains(line, "Firmware") || (startsWith(line, "CMD:") && !startsWith(line, "CMD:SN=")) ||
         contains(line, "Varnel Controller");
}

}  // namespace

OskavelParser::OskavelParser() : OskavelParser(staticECBKey()) {}

OskavelParser::OskavelParser(Bytes ecbKey) : ecbKey_(ecbKey) {}

void OskavelParser::setKeys(std::optional<OskavelKeys> keys) {
  keys_ = std::move(keys);
  k1_ = keys_ ? keys_->k1() : std::nullopt;
  k2_ = keys_ ? keys_->k2() : std::nullopt;
  // The ciphers are prepared here and not per frame. A key that does not decode leaves k1_ or k2_
  // empty, which decodeStrong() reports as no key.
  cipherKey_ = k1_ ? AES128Key(*k1_) : AES128Key();
  macKey_ = k2_ ? AES128Key(*k2_) : AES128Key();
}

void OskavelParser::reset() {
  buf_.clear();
  lastStrongFrame_.reset();
}

// Reads 14 bytes from `offset`, which the caller must have checked are there: seven signed 16-bit
// values, low byte first, scaled so that 32767 is 180 degrees. Bytes 0x00 0x40 make 16384, about
// 90 degrees.
std::array<double, 7> OskavelParser::angles(std::span<const uint8_t> bytes, size_t offset) {
  std::array<double, 7> values{};
  for (size_t k = 0; k < 7; ++k) {
    const auto low = bytes[offset + 2 * k];
    const auto high = bytes[offset + 2 * k + 1];
    const auto raw = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
    values[k] = static_cast<double>(raw) * 180.0 / 32767.0;
  }
  return values;
}

std::optional<size_t> OskavelParser::indexOfNewline(std::span<const uint8_t> bytes, size_t from,
                                                    size_t limit) {
  const size_t end = std::min(bytes.size(), from + limit);
  for (size_t j = from; j < end; ++j) {
    if (bytes[j] == '\n') {
      return j;
    }
  }
  return std::nullopt;
}

std::vector<OskavelEvent> OskavelParser::feed(std::span<const uint8_t> bytes) {
  std::vector<OskavelEvent> events;
  feed(bytes, events);
  return events;
}

void OskavelParser::feed(std::span<const uint8_t> bytes, std::vector<OskavelEvent>& events) {
  events.clear();
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
  const size_t n = buf_.size();
  size_t i = 0;
  while (i < n) {
    Step step = Step::skip;
    size_t taken = 0;
    switch (buf_[i]) {
      case '#':
        step = scanPlain(i, events, taken);
        break;
      case '$':
        step = scanDollar(i, events, taken);
        break;
      case 'C':
      case 'V':
      case 'i':
        step = scanText(i, events, taken);
        break;
      case 'S':
        step = scanIdentity(i, events, taken);
        break;
      default:
        break;
    }
    if (step == Step::wait) {
      break;
    }
    i += step == Step::take ? taken : 1;
  }
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(std::min(i, n)));
  if (buf_.size() > trimAbove) {
    buf_.erase(buf_.begin(), buf_.end() - static_cast<std::ptrdiff_t>(trimKeep));
  }
}

OskavelParser::Step OskavelParser::scanPlain(size_t i, std::vector<OskavelEvent>& events,
                                             size_t& taken) {
  const size_t r = buf_.size() - i;
  if (r < 2) {
    return Step::wait;
  }
  if (buf_[i + 1] != '!') {
    return Step::skip;
  }
  if (r < plainLength) {
    return Step::wait;
  }
  events.push_back(OskavelEvent::frame({angles(buf_, i + 2), "plain"}));
  taken = plainLength;
  return Step::take;
}

OskavelParser::Step OskavelParser::scanDollar(size_t i, std::vector<OskavelEvent>& events,
                                              size_t& taken) {
  const size_t r = buf_.size() - i;
  if (r < 2) {
    return Step::wait;
  }
  if (buf_[i + 1] != '*') {
    return Step::skip;
  }
  if (r < 4) {
    return Step::wait;
  }
  const size_t plen = static_cast<size_t>(buf_[i + 2]) << 8 | buf_[i + 3];
  bool ecb = false;
  if (plen >= 1 && plen <= 122) {
    // Rounds up to whole blocks: 16 gives 16, 17 gives 32, and the limit of 122 gives 128, the
    // size of the arrays in decodeStrong(). The other 38 bytes are header 4, IV 16, code 16 and
    // trailer 2.
    const size_t clen = ((plen - 1) & 0x70) + 16;
    const size_t total = clen + 38;
    if (r >= total) {
      if (buf_[i + total - 2] == 0xB3 && buf_[i + total - 1] == 0xB6) {
        events.push_back(decodeStrong(std::span(buf_).subspan(i, total), plen, clen));
        taken = total;
        return Step::take;
      }
      ecb = true;
    } else if (r < ecbLength || plen == 16 || lastStrongFrame_) {
      // Either too few bytes for even the short form, or signs of the long one: a length of 16, or
      // an earlier strong frame of that length since the last reset().
      return Step::wait;
    } else {
      // In the short form the two bytes read as a length are already ciphertext and can take any
      // value, so without those signs the record is not held back for a length that may be false.
      ecb = true;
    }
  } else if (r >= ecbLength) {
    ecb = true;
  } else {
    return Step::wait;
  }
  if (ecb) {
    decodeECB(i, events);
  }
  taken = ecbLength;
  return Step::take;
}

bool OskavelParser::decodeECB(size_t i, std::vector<OskavelEvent>& events) {
  uint8_t plain[16];
  // Without a usable key the record is consumed and yields nothing, rather than
  // reading angles out of an empty plaintext.
  if (!ecbKey_.ecbDecrypt(std::span(buf_).subspan(i + 2, 16), plain)) {
    return false;
  }
  events.push_back(OskavelEvent::frame({angles(plain, 0), "ecb"}));
  return true;
}

OskavelEvent OskavelParser::decodeStrong(std::span<const uint8_t> frame, size_t plen, size_t clen) {
  if (plen == 16) {
    // Stored before the keys are looked at, so scanDollar() learns of such frames even while no
    // keys are held.
    lastStrongFrame_ = Bytes(frame.begin(), frame.end());
  }
  if (!k1_ || !k2_) {
    return OskavelEvent::encryptedNoKey();
  }
  const auto iv = frame.subspan(4, 16);
  const auto cipher = frame.subspan(20, clen);
  const auto mac = frame.subspan(20 + clen, 16);
  uint8_t chained[128];
  // The code covers the ciphertext and is checked before anything is deciphered; only the last
  // chained block is compared.
  if (!macKey_.cbcEncrypt(iv, cipher, chained) ||
      CRYPTO_memcmp(chained + clen - 16, mac.data(), 16) != 0) {
    return OskavelEvent::macFailed();
  }
  uint8_t plain[128];
  if (!cipherKey_.cbcDecrypt(iv, cipher, plain)) {
    return OskavelEvent::encryptedNoKey();
  }
  if (plen >= 16 && plain[0] == '#' && plain[1] == '!') {
    return OskavelEvent::frame({angles(std::span(plain, clen), 2), "strong"});
  }
  // plen leaves out the zero padding: a 5-byte text fills a 16-byte block but yields 5 bytes.
  const auto text = Utf8Text::decode(std::span(plain, std::min(plen, clen)));
  const auto trimmed = Utf8Text::trimLineEnds(text);
  if (trimmed.empty()) {
    return OskavelEvent::encryptedNoKey();
  }
  return OskavelEvent::info(std::string(trimmed));
}

OskavelParser::Step OskavelParser::scanText(size_t i, std::vector<OskavelEvent>& events,
                                            size_t& taken) {
  const size_t n = buf_.size();
  const std::span<const uint8_t> all(buf_);
  if (auto j = indexOfNewline(all, i, maxLineLength)) {
    const auto line = all.subspan(i, *j - i);
    if (!lineCounts(line)) {
      // For "CMD:SN=" this lets the cursor walk on to the 'S', where scanIdentity() takes over.
      return Step::skip;
    }
    const auto text = Utf8Text::decode(line);
    events.push_back(OskavelEvent::info(std::string(Utf8Text::trimLineEnds(text))));
    taken = *j + 1 - i;
    return Step::take;
  }
  // Only a command reply that may still be arriving is waited for.
  constexpr std::string_view reply = "CMD:";
  const size_t r = n - i;
  // The min(4, r) lets a start as short as "C" match. From 160 bytes on, the newline search has
  // covered its whole range, so waiting longer could not help.
  if (buf_[i] == 'C' && r <= maxLineLength - 1 &&
      std::equal(all.begin() + static_cast<std::ptrdiff_t>(i),
                 all.begin() + static_cast<std::ptrdiff_t>(i + std::min<size_t>(4, r)),
                 reply.begin())) {
    return Step::wait;
  }
  return Step::skip;
}

OskavelParser::Step OskavelParser::scanIdentity(size_t i, std::vector<OskavelEvent>& events,
                                                size_t& taken) {
  const size_t r = buf_.size() - i;
  if (r < 3 || buf_[i + 1] != 'N' || buf_[i + 2] != '=') {
    return Step::skip;
  }
  if (r < identityLength) {
    return Step::wait;
  }
  const std::span<const uint8_t> block = std::span(buf_).subspan(i, identityLength);
  // Fixed offsets are used because the binary fields may hold any byte, newlines included: serial
  // at 3, newline 29, "Raw=" 30 with its bytes at 34, "Signed=" 51 with its bytes at 58, end at
  // 74.
  if (block[29] != '\n' || !startsWith(block.subspan(30), "Raw=") ||
      !startsWith(block.subspan(51), "Signed=")) {
    return Step::skip;
  }
  OskavelID id;
  id.serial = Utf8Text::decode(block.subspan(3, 26));
  id.raw.assign(block.begin() + 34, block.begin() + 50);
  id.signedBytes.assign(block.begin() + 58, block.begin() + 74);
  events.push_back(OskavelEvent::id(std::move(id)));
  taken = identityLength;
  return Step::take;
}

}  // namespace oskavel
