#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkReply;
class QNetworkRequest;

namespace oskavel {

// Redirects followed only where the first address could have gone: every hop is
// judged by the same rule (by default UrlPolicy::isSecureOrLocal, https or http to
// this computer), and a hop that breaks it ends the reply unfollowed. Qt's own
// policies judge a hop only against the one before it, so a loopback http server
// could send a request on to any host in clear text.
struct SafeRedirects {
  using Rule = std::function<bool(const QUrl&)>;

  // Before the request is sent: its redirects wait for watch()'s verdict.
  static void prepare(QNetworkRequest& request);
  // Right after it is sent, on the reply's thread.
  static void watch(QNetworkReply& reply, Rule allowed = {});
  // The hop the rule refused, once the reply has finished; none when there was none.
  static std::optional<QUrl> refusedHop(const QNetworkReply& reply);
  // "The server redirected to http://10.0.0.1, an address that isn't secure."
  static QString refusedText(const QUrl& hop, const QString& server = QStringLiteral("server"));
};

}  // namespace oskavel
