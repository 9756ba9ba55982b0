/*
 * Runs one-shot AES-128 over whole blocks through OpenSSL's EVP interface. The four public
 * routines differ only in the mode, direction and IV they hand to runToBytes(), which sizes the
 * result and turns a false from run() into an empty one. run() checks the lengths, then
 * initialises the calling thread's context afresh, so nothing of an earlier key or IV carries
 * over.
 */
#include "chair/protocol/AES128.h"

#include <openssl/evp.h>

#include <memory>

namespace oskavel {

namespace {

enum class Mode { ecb, cbc };

// Fetched once: implicit fetching on every call costs more than the cipher itself.
const EVP_CIPHER* cipherFor(Mode mode) {
  // Initialised at the first call, under the language's guard for function statics, so threads may
  // race here. A failed fetch leaves null for good, which run() checks.
  static EVP_CIPHER* const ecb = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  static EVP_CIPHER* const cbc = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  return mode == Mode::ecb ? ecb : cbc;
}

struct ContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// One context per thread, reused from call to call.
EVP_CIPHER_CTX* threadContext() {
  thread_local std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
  return context.get();
}

bool run(Mode mode, bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> iv,
         std::span<const uint8_t> data, uint8_t* out) {
  // Refusing empty data keeps an empty result from runToBytes() unambiguous: it means failure.
  if (key.size() != 16 || data.empty() || data.size() % 16 != 0) {
    return false;
  }
  if (mode == Mode::cbc && iv.size() != 16) {
    return false;
  }
  const EVP_CIPHER* cipher = cipherFor(mode);
  EVP_CIPHER_CTX* context = threadContext();
  if (cipher == nullptr || context == nullptr) {
    return false;
  }
  if (EVP_CipherInit_ex2(context, cipher, key.data(), mode == Mode::cbc ? iv.data() : nullptr,
                         encrypt ? 1 : 0, nullptr) != 1) {
    return false;
  }
  // With padding on, encrypting 16 bytes would yield 32 and overrun `out`, which holds only
  // data.size().
  EVP_CIPHER_CTX_set_padding(context, 0);
  int written = 0;
  if (EVP_CipherUpdate(context, out, &written, data.data(), static_cast<int>(data.size())) != 1) {
    return false;
  }
  int finalWritten = 0;
  if (EVP_CipherFinal_ex(context, out + written, &finalWritten) != 1) {
    return false;
  }
  // With padding off the final call adds nothing, so any shortfall here is a failure.
  return static_cast<size_t>(written) + static_cast<size_t>(finalWritten) == data.size();
}

Bytes runToBytes(Mode mode, bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                 std::span<const uint8_t> data) {
  Bytes out(data.size());
  if (!run(mode, encrypt, key, iv, data, out.data())) {
    return {};
  }
  return out;
}

}  // namespace

Bytes AES128::ecbEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  return runToBytes(Mode::ecb, true, key, {}, data);
}

Bytes AES128::ecbDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  return runToBytes(Mode::ecb, false, key, {}, data);
}

Bytes AES128::cbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                         std::span<const uint8_t> data) {
  return runToBytes(Mode::cbc, true, key, iv, data);
}

Bytes AES128::cbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                         std::span<const uint8_t> data) {
  return runToBytes(Mode::cbc, false, key, iv, data);
}

}  // namespace oskavel
