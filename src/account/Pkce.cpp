#include "account/Pkce.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace oskavel {

std::string Pkce::makeVerifier() {
  std::array<uint64_t, verifierLength> numbers{};
  if (RAND_bytes(reinterpret_cast<unsigned char*>(numbers.data()),
                 static_cast<int>(sizeof(numbers))) != 1) {
    throw std::runtime_error("no secure random bytes");
  }
  const size_t size = std::strlen(alphabet);
  std::string verifier;
  verifier.reserve(verifierLength);
  for (uint64_t n : numbers) {
    verifier.push_back(alphabet[n % size]);
  }
  return verifier;
}

std::string Pkce::challenge(const std::string& verifier) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), verifier.data(), verifier.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return base64URL(digest.data(), length);
}

std::string Pkce::base64URL(const unsigned char* bytes, size_t count) {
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
