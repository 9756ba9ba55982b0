#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

namespace oskavel {

class NetworkThread;

// One GET of the update feed (the manifest or an archive) into memory, with a cap on
// its size. Redirects are followed only where they are no less safe (never from
// https to http).
struct UpdateDownload {
  struct Options {
    // A transfer that moves no byte for this long is given up.
    std::chrono::milliseconds idleTimeout{60000};
    qint64 maxBytes = 256 * 1024 * 1024;
    // The TLS settings; none: the system's (tests trust their own authority here).
    std::optional<QSslConfiguration> tls;
  };

  struct Result {
    QByteArray body;
    // The server answered (with any status); false when the transfer failed.
    bool answered = false;
    int status = 0;
    // What went wrong with the transfer, in Qt's words; empty when nothing did, or
    // when the body passed the cap.
    QString error;
    // The body passed the cap and was cut off.
    bool tooLarge = false;
  };

  // Starts the GET on the network thread; `done` runs there, exactly once (with a
  // failed result when the thread has stopped).
  static void get(NetworkThread& network, const QUrl& url, const Options& options,
                  std::function<void(Result)> done);
};

}  // namespace oskavel
