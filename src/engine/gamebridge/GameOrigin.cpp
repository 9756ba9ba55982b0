/*
 * Decides from the handshake's Origin text alone whether a game may connect.
 */
#include "engine/gamebridge/GameOrigin.h"

#include <QString>
#include <QUrl>

#include "platform/UrlPolicy.h"

namespace oskavel {

bool isAllowedGameOrigin(const std::string& origin) {
  if (origin.empty()) {
    return true;
  }
  QUrl url(QString::fromStdString(origin), QUrl::StrictMode);
  if (!url.isValid() || (!url.path().isEmpty() && url.path() != QStringLiteral("/")) ||
      url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
    return false;
  }
  QString scheme = url.scheme().toLower();
  if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https") &&
      scheme != QStringLiteral("ws") && scheme != QStringLiteral("wss")) {
    return false;
  }
  return UrlPolicy::isLoopbackHost(url.host());
}

}  // namespace oskavel
