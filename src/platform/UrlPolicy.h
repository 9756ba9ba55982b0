#pragma once

#include <QString>
#include <QUrl>

namespace oskavel {

// Which servers this system may talk to without TLS: only its own computer.
struct UrlPolicy {
  // "localhost" or a loopback address.
  static bool isLoopbackHost(const QString& host);
  // A valid URL with a host, https, or http to a loopback host (a local test
  // server): nothing crosses a network in clear text.
  static bool isSecureOrLocal(const QUrl& url);
};

}  // namespace oskavel
