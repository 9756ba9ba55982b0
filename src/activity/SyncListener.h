#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <set>

class QTcpServer;
class QWebSocket;
class QWebSocketServer;

namespace oskavel {

// The phone sync server's transport, living on the sync thread: a TCP listener that
// admits only local-network peers up to a connection limit and hands them to a
// WebSocket layer (version 13, pings answered by Qt, a cap on incoming messages).
class SyncListener : public QObject {
 public:
  struct Limits {
    int maxConnections = 8;
    qint64 maxMessageSize = 65536;
  };

  SyncListener(Limits limits, QObject* parent);
  ~SyncListener() override;

  // Listens on `address`:`port` (0: any free port); false with `error` set on failure.
  bool listen(const QHostAddress& address, quint16 port, QString* error);
  quint16 port() const;
  // Stops accepting; open connections stay.
  void stopListening();
  // Stops listening and closes every connection (each reports `onGone`).
  void close();
  // One text message on the connection, if it is still open.
  void send(QWebSocket* connection, const QByteArray& text);

  std::function<void(QWebSocket*)> onReady;                       // handshake done
  std::function<void(QWebSocket*, const QByteArray&)> onMessage;  // text or binary
  std::function<void(QWebSocket*)> onGone;                        // closed or failed
  std::function<void(const QString&)> onError;                    // the listener failed

 private:
  void accept();
  void adopt();
  void release(QObject* socket);

  const Limits limits_;
  QTcpServer* tcp_ = nullptr;
  QWebSocketServer* webSockets_ = nullptr;
  std::set<QObject*> open_;  // TCP sockets admitted and not yet gone
  std::set<QWebSocket*> connections_;
};

}  // namespace oskavel
