/*
 * Runs one GET on the network thread and gathers the body in memory. Passing the cap aborts the
 * reply, which also ends in the finished handler, so success, failure and cut-off are all reported
 * from there. The handlers share the body and the cap flag through shared pointers.
 */
#include "app/update/UpdateDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

#include "platform/NetworkThread.h"

namespace oskavel {

void UpdateDownload::get(NetworkThread& network, const QUrl& url, const Options& options,
                         std::function<void(Result)> done) {
  // Shared, because both the posted job and the refusal at the end need the callback.
  auto shared = std::make_shared<std::function<void(Result)>>(std::move(done));
  const bool posted = network.post([url, options, shared](QNetworkAccessManager& manager) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(options.idleTimeout.count()));
    if (options.tls) {
      request.setSslConfiguration(*options.tls);
    }
    QNetworkReply* reply = manager.get(request);
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 maxBytes = options.maxBytes;
    // The flag is set before abort, since abort leads to the finished handler, which reads it.
    auto overCap = [reply, tooLarge] {
      *tooLarge = true;
      reply->abort();
    };
    // A declared length over the cap ends the transfer early; the count in readyRead covers a
    // length that is missing or too small.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, overCap] {
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      if (length.isValid() && length.toLongLong() > maxBytes) {
        overCap();
      }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, maxBytes, overCap] {
      *body += reply->readAll();
      if (body->size() > maxBytes) {
        overCap();
      }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, tooLarge, shared] {
      Result result;
      if (!*tooLarge) {
        *body += reply->readAll();
      }
      const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      result.tooLarge = *tooLarge;
      // Qt's error codes from 200 up stand for what the server answered: a 404 gives 203 and
      // counts as answered. A connection lost halfway has a code below 200 and doesn't, even
      // though its status is known.
      result.answered = status.isValid() && !result.tooLarge &&
                        (reply->error() == QNetworkReply::NoError || reply->error() >= 200);
      result.status = status.toInt();
      // A body past the cap is no transfer error of its own: it is simply not used.
      result.error = result.answered || result.tooLarge ? QString() : reply->errorString();
      if (result.answered) {
        result.body = std::move(*body);
      }
      reply->deleteLater();
      (*shared)(std::move(result));
    });
  });
  if (!posted) {
    // The job was not taken, so `done` is called right here, on the caller's thread.
    Result result;
    result.error = QStringLiteral("The network is shut down.");
    (*shared)(std::move(result));
  }
}

}  // namespace oskavel
