#pragma once

#include <cstdint>
#include <span>

#include "base/Bytes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace oskavel {

// One AES-128 key with its key schedule prepared once, for the frame parser's hot
// path: setting up a cipher costs far more than the one or two blocks of a frame.
// CBC is composed from ECB blocks here. Not thread-safe; copies prepare their own.
class AES128Key {
 public:
  AES128Key() = default;
  // A key that is not 16 bytes gives an invalid object whose routines all fail.
  explicit AES128Key(std::span<const uint8_t> key);
  AES128Key(const AES128Key& other);
  AES128Key& operator=(const AES128Key& other);
  AES128Key(AES128Key&& other) noexcept;
  AES128Key& operator=(AES128Key&& other) noexcept;
  ~AES128Key();

  bool valid() const { return encrypt_ != nullptr && decrypt_ != nullptr; }

  // Each writes data.size() bytes to `out` (which must not overlap `data`) and
  // answers false, writing nothing useful, when the key is invalid or the data is
  // empty or not whole blocks.
  bool ecbEncrypt(std::span<const uint8_t> data, uint8_t* out);
  bool ecbDecrypt(std::span<const uint8_t> data, uint8_t* out);
  bool cbcEncrypt(std::span<const uint8_t> iv, std::span<const uint8_t> data, uint8_t* out);
  bool cbcDecrypt(std::span<const uint8_t> iv, std::span<const uint8_t> data, uint8_t* out);

 private:
  void release();

  Bytes key_;
  EVP_CIPHER_CTX* encrypt_ = nullptr;
  EVP_CIPHER_CTX* decrypt_ = nullptr;
};

}  // namespace oskavel
