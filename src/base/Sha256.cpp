/*
 * Hashes the bytes in one OpenSSL call; a failed call or a length other than 32 throws, so no
 * partial digest is returned.
 */
#include "base/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace oskavel {

Sha256::Digest Sha256::digest(std::string_view bytes) {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != size) {
    throw std::runtime_error("SHA-256 failed");
  }
  return digest;
}

}  // namespace oskavel
