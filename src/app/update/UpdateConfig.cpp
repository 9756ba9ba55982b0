/*
 * Picks the address the update feed is read from: a stored one is tried first, then the one built
 * in, both through the same acceptance rule, while archive addresses face a stricter one.
 */
#include "app/update/UpdateConfig.h"

#include "app/update/UpdateBuild.h"
#include "platform/Defaults.h"
#include "platform/UrlPolicy.h"
#include "settings/Preferences.h"

namespace oskavel {

QString UpdateConfig::builtInManifestURL() {
  return QStringLiteral(OSKAVEL_UPDATE_MANIFEST_URL);
}

QString UpdateConfig::publicKey() {
  return QStringLiteral(OSKAVEL_UPDATE_PUBLIC_KEY);
}

std::optional<QUrl> UpdateConfig::acceptedManifestURL(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  return UrlPolicy::isSecureOrLocal(url) ? std::optional<QUrl>(url) : std::nullopt;
}

QUrl UpdateConfig::manifestURL(const Defaults* defaults) {
  if (defaults) {
    if (auto text = Preferences::updateManifestURL.read(*defaults)) {
      // A stored address that is refused falls through to the built-in one instead of giving an
      // empty URL.
      if (auto url = acceptedManifestURL(QString::fromStdString(*text))) {
        return *url;
      }
    }
  }
  return acceptedManifestURL(builtInManifestURL()).value_or(QUrl());
}

bool UpdateConfig::isArchiveURL(const QUrl& url) {
  return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

}  // namespace oskavel
