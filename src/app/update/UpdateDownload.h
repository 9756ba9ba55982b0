#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QNetworkReply;

namespace oskavel {

class NetworkThread;

// One GET of the update feed (the manifest or an archive) into memory, with a cap on
// its size, a deadline for the whole transfer and a rule every redirect must keep.
struct UpdateDownload {
  struct Options {
    // A transfer that moves no byte for this long is given up.
    std::chrono::milliseconds idleTimeout{60000};
    // However steadily bytes arrive, the whole transfer ends by then.
    std::chrono::milliseconds deadline{std::chrono::minutes(20)};
    qint64 maxBytes = 256 * 1024 * 1024;
    // Where a redirect may lead; every hop is checked, and one that breaks the rule
    // ends the transfer. None: https, or http to a loopback address.
    std::function<bool(const QUrl&)> allowedHop;
    // The TLS settings; none: the system's (tests trust their own authority here).
    std::optional<QSslConfiguration> tls;
  };

  struct Result {
    QByteArray body;
    // The server answered (with any status); false when the transfer failed.
    bool answered = false;
    int status = 0;
    // What went wrong with the transfer, for the user; empty when nothing did, when it
    // was cancelled, or when the body passed the cap.
    QString error;
    // The body passed the cap and was cut off.
    bool tooLarge = false;
    // Ended by Transfer::cancel.
    bool cancelled = false;
  };

  // A transfer under way, which any thread may cancel.
  class Transfer {
   public:
    // Ends the transfer soon; its result then says `cancelled`. Nothing once it is over.
    void cancel();

   private:
    friend struct UpdateDownload;
    std::mutex mutex_;
    QNetworkReply* reply_ = nullptr;  // while the reply runs, on the network thread
    std::atomic<bool> cancelled_{false};
  };

  // Bytes received so far and the total (-1 while unknown), on the network thread.
  using Progress = std::function<void(qint64 received, qint64 total)>;

  // Starts the GET on the network thread; `done` runs there, exactly once (with a
  // failed result when the thread has stopped).
  static std::shared_ptr<Transfer> get(NetworkThread& network, const QUrl& url,
                                       const Options& options, std::function<void(Result)> done,
                                       Progress progress = {});

  // The texts of a transfer that did not end in an answer.
  static QString tookTooLong();
  static QString refusedRedirect(const QUrl& to);
};

}  // namespace oskavel
