/*
 * Runs one GET on the network thread and turns its end into one Result. The work posted by get()
 * connects handlers that gather the body and the reasons for stopping in a shared ReplyState; an
 * early stop aborts the reply, which makes it finish, so resultOf() alone judges the outcome. The
 * Transfer handed back shares a flag and a mutex-guarded reply pointer with that thread: cancel()
 * sets the flag before it looks at the pointer, and get() stores the pointer before it reads the
 * flag again, so a cancel isn't missed between the two.
 */
#include "app/update/UpdateDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "platform/NetworkThread.h"
#include "platform/SafeRedirects.h"

namespace oskavel {

namespace {

// What a reply's handlers learn before it finishes, on the network thread.
struct ReplyState {
  QByteArray body;
  bool tooLarge = false;
  bool timedOut = false;
};

UpdateDownload::Result resultOf(QNetworkReply& reply, ReplyState& state, bool cancelled) {
  UpdateDownload::Result result;
  if (!state.tooLarge) {
    // Bytes that came after the last readyRead are still in the reply; without them the body could
    // lack its end.
    state.body += reply.readAll();
  }
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  result.tooLarge = state.tooLarge;
  result.cancelled = cancelled;
  const auto refusedHop = SafeRedirects::refusedHop(reply);
  const bool stopped = state.tooLarge || state.timedOut || refusedHop || cancelled;
  // Qt's error codes from 200 up mean that the server did reply: a 404 is error 203 and counts as
  // answered with status 404. A connection lost after the headers has a valid status too, but its
  // code is 2, so it counts as failed.
  result.answered = status.isValid() && !stopped &&
                    (reply.error() == QNetworkReply::NoError || reply.error() >= 200);
  result.status = result.answered ? status.toInt() : 0;
  if (result.answered) {
    result.body = std::move(state.body);
  } else if (refusedHop) {
    result.error = UpdateDownload::refusedRedirect(*refusedHop);
  } else if (state.timedOut) {
    result.error = UpdateDownload::tookTooLong();
  } else if (!state.tooLarge && !cancelled) {
    // A body past the cap, or a cancel, is no transfer error of its own.
    result.error = reply.errorString();
  }
  return result;
}

}  // namespace

void UpdateDownload::Transfer::cancel() {
  cancelled_ = true;
  // Held while the abort is queued, so the finished handler can't clear the pointer and let the
  // reply be deleted in between.
  std::lock_guard lock(mutex_);
  if (reply_) {
    // Aborted on its own thread; a reply gone by then drops the call.
    QMetaObject::invokeMethod(
        reply_, [reply = reply_] { reply->abort(); }, Qt::QueuedConnection);
  }
}

QString UpdateDownload::tookTooLong() {
  return QStringLiteral("The server took too long, so the transfer was stopped.");
}

QString UpdateDownload::refusedRedirect(const QUrl& to) {
  return SafeRedirects::refusedText(to);
}

std::shared_ptr<UpdateDownload::Transfer> UpdateDownload::get(NetworkThread& network,
                                                              const QUrl& url,
                                                              const Options& options,
                                                              std::function<void(Result)> done,
                                                              Progress progress) {
  auto transfer = std::make_shared<Transfer>();
  // Shared because two places may need it: the posted work, or the fallback below when nothing
  // could be posted.
  auto finish = std::make_shared<std::function<void(Result)>>(std::move(done));
  const bool posted = network.post([url, options, finish, transfer, progress = std::move(progress)](
                                       QNetworkAccessManager& manager) {
    if (transfer->cancelled_) {
      Result result;
      result.cancelled = true;
      (*finish)(std::move(result));
      return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Every hop is judged by the same rule as the first address.
    SafeRedirects::prepare(request);
    request.setTransferTimeout(static_cast<int>(options.idleTimeout.count()));
    if (options.tls) {
      request.setSslConfiguration(*options.tls);
    }
    QNetworkReply* reply = manager.get(request);
    {
      std::lock_guard lock(transfer->mutex_);
      transfer->reply_ = reply;
    }
    auto state = std::make_shared<ReplyState>();
    const qint64 maxBytes = options.maxBytes;
    auto overCap = [reply, state] {
      state->tooLarge = true;
      reply->abort();
    };
    SafeRedirects::watch(*reply, options.allowedHop);
    // The reply is the timer's context, so the timer goes with it and can't fire on a deleted
    // reply.
    QTimer::singleShot(options.deadline, reply, [reply, state] {
      state->timedOut = true;
      reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, overCap] {
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      // A declared length past the cap ends the transfer before the body is taken in; a length
      // equal to the cap is still accepted.
      if (length.isValid() && length.toLongLong() > maxBytes) {
        overCap();
      }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, maxBytes, overCap] {
      state->body += reply->readAll();
      // The length header may be absent, so the bytes that really arrive are counted as well.
      if (state->body.size() > maxBytes) {
        overCap();
      }
    });
    if (progress) {
      QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, state, finish, transfer] {
      {
        std::lock_guard lock(transfer->mutex_);
        // Cleared before the reply is given up for deletion, so a later cancel() finds nothing to
        // abort.
        transfer->reply_ = nullptr;
      }
      Result result = resultOf(*reply, *state, transfer->cancelled_);
      reply->deleteLater();
      (*finish)(std::move(result));
    });
    // A cancel between the check above and the reply's making found no reply to abort.
    if (transfer->cancelled_) {
      // The finished handler is connected by now, so this abort still delivers a cancelled result.
      reply->abort();
    }
  });
  // Here the callback runs on the caller's own thread, before get() returns.
  if (!posted) {
    Result result;
    result.error = QStringLiteral("The network is shut down.");
    (*finish)(std::move(result));
  }
  return transfer;
}

}  // namespace oskavel
