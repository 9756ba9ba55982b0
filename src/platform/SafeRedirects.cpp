#include "platform/SafeRedirects.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

#include "platform/UrlPolicy.h"

namespace oskavel {

namespace {

constexpr const char* refusedProperty = "oskavelRefusedHop";

}  // namespace

void SafeRedirects::prepare(QNetworkRequest& request) {
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
}

void SafeRedirects::watch(QNetworkReply& reply, Rule allowed) {
  if (!allowed) {
    allowed = [](const QUrl& hop) { return UrlPolicy::isSecureOrLocal(hop); };
  }
  QNetworkReply* watched = &reply;
  QObject::connect(watched, &QNetworkReply::redirected, watched,
                   [watched, allowed = std::move(allowed)](const QUrl& to) {
                     const QUrl hop = watched->url().resolved(to);
                     if (allowed(hop)) {
                       Q_EMIT watched->redirectAllowed();
                       return;
                     }
                     watched->setProperty(refusedProperty, hop);
                     watched->abort();
                   });
}

std::optional<QUrl> SafeRedirects::refusedHop(const QNetworkReply& reply) {
  const QVariant hop = reply.property(refusedProperty);
  if (!hop.isValid()) {
    return std::nullopt;
  }
  return hop.toUrl();
}

QString SafeRedirects::refusedText(const QUrl& hop, const QString& server) {
  const QString where = hop.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                            QUrl::RemoveQuery | QUrl::RemoveFragment);
  return QStringLiteral("The %1 redirected to %2, an address that isn't secure.")
      .arg(server, where);
}

}  // namespace oskavel
