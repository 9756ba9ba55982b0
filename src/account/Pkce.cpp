/*
 * Makes the random secrets of a browser sign-in and the hash that stands for the verifier in the
 * address; state and challenge share one base64url encoder.
 */
#include "account/Pkce.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "base/RandomBytes.h"
#include "base/Sha256.h"

namespace oskavel {

std::string Pkce::makeVerifier() {
  std::array<uint64_t, verifierLength> numbers{};
  RandomBytes::fill({reinterpret_cast<uint8_t*>(numbers.data()), sizeof(numbers)});
  const size_t size = std::strlen(alphabet);
  std::string verifier;
  verifier.reserve(verifierLength);
  for (uint64_t n : numbers) {
    // For example, 65 picks "~" and 66 wraps round to "A".
    verifier.push_back(alphabet[n % size]);
  }
  return verifier;
}

std::string Pkce::makeState() {
  std::array<uint8_t, 32> bytes{};
  RandomBytes::fill(bytes);
  return base64URL(bytes.data(), bytes.size());
}

std::string Pkce::challenge(const std::string& verifier) {
  const Sha256::Digest digest = Sha256::digest(verifier);
  return base64URL(digest.data(), digest.size());
}

std::string Pkce::base64URL(const unsigned char* bytes, size_t count) {
  // EVP_EncodeBlock also writes a closing NUL, hence the extra byte. For 32 bytes: 45 are
  // reserved, 44 written, and dropping one "=" leaves 43 characters.
  std::string encoded(4 * ((count + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), bytes,
                                      static_cast<int>(count));
  encoded.resize(static_cast<size_t>(written));
  for (char& c : encoded) {
    if (c == '+') {
      c = '-';
    } else if (c == '/') {
      c = '_';
    }
  }
  while (!encoded.empty() && encoded.back() == '=') {
    encoded.pop_back();
  }
  return encoded;
}

}  // namespace oskavel
