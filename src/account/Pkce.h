#pragma once

#include <string>

namespace oskavel {

// Proof Key for Code Exchange (RFC 7636, method S256) for the OAuth sign-in.
struct Pkce {
  static constexpr const char* alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  static constexpr int verifierLength = 64;

  // 64 characters of the alphabet, each picked by a 64-bit number from the system's
  // secure random source modulo 66. Throws std::runtime_error when no secure random
  // bytes can be had, rather than hand out a guessable verifier.
  static std::string makeVerifier();
  // The sign-in's `state`: 32 random bytes as unpadded base64url. Throws as
  // makeVerifier does.
  static std::string makeState();
  // The SHA-256 digest of the verifier's bytes as unpadded base64url.
  static std::string challenge(const std::string& verifier);
  static std::string base64URL(const unsigned char* bytes, size_t count);
};

}  // namespace oskavel
