#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace oskavel {

// The proof that an update archive is a genuine release of exactly the offered
// version: an Ed25519 signature over the tag, the version and the archive.
struct UpdateSignature {
  // 15 ASCII bytes ending in a line feed; the signing of releases uses the same.
  static constexpr char tag[] = "oskavel-update\n";

  // The tag, the version's UTF-8 bytes, a line feed, then every byte of the archive.
  static QByteArray message(const QString& version, const QByteArray& zip);

  // True only when `signature` (base64 of 64 bytes) is valid for the message of that
  // version and archive under `publicKey` (base64 of the raw 32-byte key); false on
  // any failure.
  static bool verify(const QString& version, const QByteArray& zip, const QString& signature,
                     const QString& publicKey);

  // Standard base64 with its padding and nothing outside the alphabet; none otherwise.
  static std::optional<QByteArray> decodeBase64(const QString& text);
};

}  // namespace oskavel
