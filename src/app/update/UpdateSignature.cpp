/*
 * Checks an update archive against a detached Ed25519 signature. Key and signature arrive as
 * base64 text and pass a strict decoder first; the signed message is then rebuilt from version and
 * archive and handed to OpenSSL. Since the version is part of the message, a signature made for
 * one version fails for the same archive offered as another.
 */
#include "app/update/UpdateSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace oskavel {

// The array's size includes the terminating zero, which message() leaves out.
static_assert(sizeof(UpdateSignature::tag) == 15 + 1, "the tag is 15 bytes");

namespace {

bool inAlphabet(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
         u == '/';
}

}  // namespace

QByteArray UpdateSignature::message(const QString& version, const QByteArray& zip) {
  QByteArray bytes(tag, sizeof(tag) - 1);
  bytes += version.toUtf8();
  bytes += '\n';
  bytes += zip;
  return bytes;
}

std::optional<QByteArray> UpdateSignature::decodeBase64(const QString& text) {
  // Empty text passes and decodes to no bytes; verify() rejects that by its size check.
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  qsizetype padding = 0;
  // At most two signs count as padding: "QUI=" has one, leaving three characters to check, while a
  // third "=" fails the alphabet test.
  while (padding < 2 && padding < text.size() &&
         text[text.size() - 1 - padding] == QLatin1Char('=')) {
    ++padding;
  }
  for (qsizetype i = 0; i < text.size() - padding; ++i) {
    // Tested on the UTF-16 text, before toLatin1() can replace characters it cannot represent.
    if (!inAlphabet(text[i])) {
      return std::nullopt;
    }
  }
  auto result =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
    return std::nullopt;
  }
  return result.decoded;
}

bool UpdateSignature::verify(const QString& version, const QByteArray& zip,
                             const QString& signature, const QString& publicKey) {
  const auto key = decodeBase64(publicKey);
  const auto sig = decodeBase64(signature);
  if (!key || !sig || key->size() != 32 || sig->size() != 64) {
    return false;
  }
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(key->constData()),
                                  static_cast<size_t>(key->size())),
      EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  if (!pkey || !context ||
      EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return false;
  }
  const QByteArray signed_ = message(version, zip);
  // Only 1 means valid; 0 and negative results are failures.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(sig->constData()),
                          static_cast<size_t>(sig->size()),
                          reinterpret_cast<const unsigned char*>(signed_.constData()),
                          static_cast<size_t>(signed_.size())) == 1;
}

}  // namespace oskavel
