#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace oskavel {

class Defaults;

// Where the update feed is and the key its releases are signed with.
struct UpdateConfig {
  static QString builtInManifestURL();
  // The update-signing public key: 32 raw bytes as 44 characters of base64.
  static QString publicKey();

  // The preference "updateManifestURL" when it is acceptable, else the build's; an
  // empty URL when neither is, which switches the update check off.
  static QUrl manifestURL(const Defaults* defaults);
  // https, or http to a loopback address (a local test feed).
  static std::optional<QUrl> acceptedManifestURL(const QString& text);
  // Archives come over https only.
  static bool isArchiveURL(const QUrl& url);
};

}  // namespace oskavel
