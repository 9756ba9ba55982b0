// The bytes this computer sends to the chair, and the two key checks.
#include <openssl/crypto.h>

#include <algorithm>

#include "base/RandomBytes.h"
#include "chair/protocol/AES128.h"
#include "chair/protocol/OskavelParser.h"

namespace oskavel {

bool OskavelParser::isCommandByte(uint8_t byte) {
  return std::find(commandBytes.begin(), commandBytes.end(), byte) != commandBytes.end();
}

std::optional<Bytes> OskavelParser::encodeCommand(std::string_view text,
                                                  std::span<const uint8_t> k1,
                                                  std::span<const uint8_t> k2,
                                                  const RandomSource& random) {
  const size_t n = text.size();
  const size_t padded = n == 0 ? 16 : ((n - 1) / 16) * 16 + 16;
  Bytes plain(padded, 0);
  std::copy(text.begin(), text.end(), plain.begin());
  uint8_t iv[16];
  if (!random.fill(iv)) {
    return std::nullopt;
  }
  const Bytes cipher = AES128::cbcEncrypt(k1, iv, plain);
  Bytes mac = AES128::cbcEncrypt(k2, iv, cipher);
  if (mac.size() > 16) {
    mac.erase(mac.begin(), mac.end() - 16);
  }
  Bytes frame;
  frame.reserve(4 + sizeof iv + cipher.size() + mac.size() + 2);
  for (uint8_t byte : {uint8_t{'$'}, uint8_t{'*'}, static_cast<uint8_t>((n >> 8) & 0xFF),
                       static_cast<uint8_t>(n & 0xFF)}) {
    frame.push_back(byte);
  }
  frame.insert(frame.end(), iv, iv + 16);
  frame.insert(frame.end(), cipher.begin(), cipher.end());
  frame.insert(frame.end(), mac.begin(), mac.end());
  frame.push_back(0xB3);
  frame.push_back(0xB6);
  return frame;
}

std::optional<Bytes> OskavelParser::idRequest(const RandomSource& random) {
  Bytes nonce;
  while (nonce.size() < 16) {
    uint8_t byte = 0;
    if (!random.fill({&byte, 1})) {
      return std::nullopt;
    }
    if (!isCommandByte(byte)) {
      nonce.push_back(byte);
    }
  }
  return idRequest(nonce);
}

Bytes OskavelParser::idRequest(std::span<const uint8_t> nonce) {
  Bytes request;
  request.reserve(2 + nonce.size());
  request.push_back('!');
  request.push_back('\n');
  request.insert(request.end(), nonce.begin(), nonce.end());
  return request;
}

bool OskavelParser::verifyKey1(const OskavelKeys& keys, std::span<const uint8_t> frame) {
  const auto k = keys.k1();
  if (!k || frame.size() < 36) {
    return false;
  }
  const Bytes plain = AES128::cbcDecrypt(*k, frame.subspan(4, 16), frame.subspan(20, 16));
  return plain.size() >= 2 && plain[0] == '#' && plain[1] == '!';
}

bool OskavelParser::verifyKey2(const OskavelKeys& keys, const OskavelID& id) {
  const auto k = keys.k2();
  if (!k) {
    return false;
  }
  const Bytes expected = AES128::ecbEncrypt(*k, id.raw);
  return !expected.empty() && expected.size() == id.signedBytes.size() &&
         CRYPTO_memcmp(expected.data(), id.signedBytes.data(), expected.size()) == 0;
}

}  // namespace oskavel
