#include "account/AccountTransport.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "base/StrictJson.h"

namespace oskavel {

AccountTransport::AccountTransport(std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), timeout_(timeout) {}

AccountTransport::~AccountTransport() {
  // Nobody is left to hear these replies: silence them before they go.
  for (QNetworkReply* reply : pending_) {
    reply->disconnect(this);
    reply->abort();
    delete reply;
  }
}

void AccountTransport::send(const QUrl& url, const std::string& method, const Headers& headers,
                            const std::optional<std::string>& body,
                            std::function<void(HttpReply)> done) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
  request.setTransferTimeout(static_cast<int>(timeout_.count()));
  // A redirect keeps the request's headers: only one to the same origin may carry the
  // user's token along.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::SameOriginRedirectPolicy);
  for (const auto& [name, value] : headers) {
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  const QByteArray data = body ? QByteArray::fromStdString(*body) : QByteArray();
  QNetworkReply* reply =
      manager_.sendCustomRequest(request, QByteArray::fromStdString(method), data);
  pending_.insert(reply);
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, done = std::move(done)] { finished(reply, done); });
}

void AccountTransport::finished(QNetworkReply* reply, const std::function<void(HttpReply)>& done) {
  pending_.erase(reply);
  reply->deleteLater();

  HttpReply result;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  result.status = status.isValid() ? status.toInt() : 0;
  const auto error = reply->error();
  // HTTP statuses also show as errors of the 200s and 400s; lower codes are the
  // connection's (refused, reset, time-out, TLS) and win over any status.
  const bool noReply = result.status == 0 || (error != QNetworkReply::NoError && error < 200);
  if (noReply) {
    result.status = 0;
    result.transportError = reply->errorString().toStdString();
    if (result.transportError->empty()) {
      result.transportError = "The request could not be completed.";
    }
  } else {
    const QByteArray body = reply->readAll();
    if (!body.isEmpty()) {
      result.value =
          StrictJson::parse(std::string_view(body.constData(), static_cast<size_t>(body.size())))
              .value_or(nullptr);
    }
  }
  done(std::move(result));
}

}  // namespace oskavel
