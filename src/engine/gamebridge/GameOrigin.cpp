#include "engine/gamebridge/GameOrigin.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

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
  QString host = url.host().toLower();
  if (host == QStringLiteral("localhost")) {
    return true;
  }
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

}  // namespace oskavel
