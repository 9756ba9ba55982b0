/*
 * Keeps two OpenSSL contexts per key, one set up to encrypt and one to decrypt, and pushes blocks
 * through them without setting them up again. Both are ECB, which carries nothing from one block
 * to the next; the CBC routines add the chaining themselves with XOR. The object owns both
 * contexts: once built it holds both or neither, and valid() tells which.
 */
#include "chair/protocol/AES128Key.h"

#include <openssl/evp.h>

#include <utility>

namespace oskavel {

namespace {

const EVP_CIPHER* ecbCipher() {
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  return cipher;
}

EVP_CIPHER_CTX* prepared(std::span<const uint8_t> key, bool encrypt) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  if (context == nullptr || ecbCipher() == nullptr ||
      EVP_CipherInit_ex2(context, ecbCipher(), key.data(), nullptr, encrypt ? 1 : 0, nullptr) !=
          1) {
    EVP_CIPHER_CTX_free(context);
    return nullptr;
  }
  EVP_CIPHER_CTX_set_padding(context, 0);
  return context;
}

bool blocks(EVP_CIPHER_CTX* context, std::span<const uint8_t> data, uint8_t* out) {
  if (context == nullptr || data.empty() || data.size() % 16 != 0) {
    return false;
  }
  int written = 0;
  return EVP_CipherUpdate(context, out, &written, data.data(), static_cast<int>(data.size())) ==
             1 &&
         static_cast<size_t>(written) == data.size();
}

}  // namespace

AES128Key::AES128Key(std::span<const uint8_t> key) {
  if (key.size() != 16) {
    return;
  }
  // Kept because copies are made from the key bytes, not from the contexts.
  key_.assign(key.begin(), key.end());
  encrypt_ = prepared(key, true);
  decrypt_ = prepared(key, false);
  if (!valid()) {
    release();
  }
}

// An invalid source has an empty key_, so the copy comes out invalid too.
AES128Key::AES128Key(const AES128Key& other) : AES128Key(other.key_) {}

AES128Key& AES128Key::operator=(const AES128Key& other) {
  if (this != &other) {
    *this = AES128Key(other);
  }
  return *this;
}

// The source is left with null contexts, so its destructor frees nothing that now belongs here.
AES128Key::AES128Key(AES128Key&& other) noexcept
    : key_(std::move(other.key_)),
      encrypt_(std::exchange(other.encrypt_, nullptr)),
      decrypt_(std::exchange(other.decrypt_, nullptr)) {}

AES128Key& AES128Key::operator=(AES128Key&& other) noexcept {
  if (this != &other) {
    release();
    key_ = std::move(other.key_);
    encrypt_ = std::exchange(other.encrypt_, nullptr);
    decrypt_ = std::exchange(other.decrypt_, nullptr);
  }
  return *this;
}

AES128Key::~AES128Key() {
  release();
}

void AES128Key::release() {
  EVP_CIPHER_CTX_free(encrypt_);
  EVP_CIPHER_CTX_free(decrypt_);
  encrypt_ = nullptr;
  decrypt_ = nullptr;
  key_.clear();
}

bool AES128Key::ecbEncrypt(std::span<const uint8_t> data, uint8_t* out) {
  return blocks(encrypt_, data, out);
}

bool AES128Key::ecbDecrypt(std::span<const uint8_t> data, uint8_t* out) {
  return blocks(decrypt_, data, out);
}

bool AES128Key::cbcEncrypt(std::span<const uint8_t> iv, std::span<const uint8_t> data,
                           uint8_t* out) {
  if (iv.size() != 16 || !valid() || data.empty() || data.size() % 16 != 0) {
    return false;
  }
  const uint8_t* previous = iv.data();
  for (size_t at = 0; at < data.size(); at += 16) {
    uint8_t mixed[16];
    for (size_t k = 0; k < 16; ++k) {
      mixed[k] = data[at + k] ^ previous[k];
    }
    if (!blocks(encrypt_, mixed, out + at)) {
      return false;
    }
    // The next block is mixed with the ciphertext just written, so this reads back from `out`.
    previous = out + at;
  }
  return true;
}

bool AES128Key::cbcDecrypt(std::span<const uint8_t> iv, std::span<const uint8_t> data,
                           uint8_t* out) {
  if (iv.size() != 16 || !blocks(decrypt_, data, out)) {
    return false;
  }
  for (size_t k = 0; k < 16; ++k) {
    out[k] ^= iv[k];
  }
  // All blocks were deciphered in one call; each is now XORed with the ciphertext block before it,
  // so out[16] takes data[0]. `data` must still be intact here, hence no overlap with `out`.
  for (size_t k = 16; k < data.size(); ++k) {
    out[k] ^= data[k - 16];
  }
  return true;
}

}  // namespace oskavel
