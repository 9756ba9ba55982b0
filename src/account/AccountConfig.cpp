/*
 * Picks the account backend's base URL: the stored preference first, then the build's constant,
 * both put through the same check, so a refused preference falls back to the build's.
 */
#include "account/AccountConfig.h"

#include "account/AccountBuild.h"
#include "platform/Defaults.h"
#include "platform/UrlPolicy.h"
#include "settings/Preferences.h"

namespace oskavel {

QString AccountConfig::builtInBaseURL() {
  return QStringLiteral(OSKAVEL_ACCOUNT_BASE_URL);
}

std::string AccountConfig::publishableKey() {
  return OSKAVEL_ACCOUNT_PUBLISHABLE_KEY;
}

std::optional<QUrl> AccountConfig::accepted(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  // Even a bare "?" or "#" at the end is refused, as Qt counts an empty query or fragment as
  // present.
  if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
      (!url.path().isEmpty() && url.path() != QStringLiteral("/"))) {
    return std::nullopt;
  }
  QUrl base = url;
  base.setPath(QString());
  return UrlPolicy::isSecureOrLocal(url) ? std::optional<QUrl>(base) : std::nullopt;
}

QUrl AccountConfig::baseURL(const Defaults* defaults) {
  if (defaults) {
    if (auto text = Preferences::accountBaseURL.read(*defaults)) {
      if (auto url = accepted(QString::fromStdString(*text))) {
        return *url;
      }
    }
  }
  // Null defaults come straight here.
  return accepted(builtInBaseURL()).value_or(QUrl());
}

}  // namespace oskavel
