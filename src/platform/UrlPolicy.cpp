/*
 * Judges a URL by its scheme and host alone, without touching the network.
 */
#include "platform/UrlPolicy.h"

#include <QHostAddress>

namespace oskavel {

bool UrlPolicy::isLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

bool UrlPolicy::isSecureOrLocal(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) {
    return false;
  }
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("https") ||
         (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

}  // namespace oskavel
