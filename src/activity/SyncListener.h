#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

class QTcpServer;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace oskavel {

class WebSocketPeerGuard;

// The phone sync server's transport, living on the sync thread: a TCP listener that
// admits only local-network peers up to a connection limit and hands them to a
// WebSocket layer (version 13, pings answered by Qt, a cap on incoming messages).
//
// Peers that have not proven themselves cannot crowd out those that have: a handshake
// must finish in time, a connection that has not authenticated must keep talking and
// may send only a few control frames, such connections hold at most half of the slots
// (a newcomer replaces the oldest of them from the address that holds the most, so one
// address cannot push out a phone connecting from another), and a peer that lets what
// it is sent pile up, answers to its pings included, is dropped.
class SyncListener : public QObject {
 public:
  struct Limits {
    int maxConnections = 8;
    qint64 maxMessageSize = 65536;
    int handshakeTimeoutMs = 10000;
    // Silence allowed to a connection that has not authenticated.
    int unauthenticatedIdleMs = 30000;
    // Bytes a connection may leave unread (answers to its pings too) before it ends.
    qint64 maxUnsentBytes = 1 << 20;
    // Bytes of control frames (pings answered, pongs) a connection may cause before it
    // has authenticated: a phone's keep-alive pings, not a flood.
    qint64 unauthenticatedControlBytes = 16 * 1024;
  };

  SyncListener(Limits limits, QObject* parent);
  ~SyncListener() override;

  // Listens on `address`:`port` (0: any free port); false with `error` set on failure.
  bool listen(const QHostAddress& address, quint16 port, QString* error);
  quint16 port() const;
  // Stops accepting; open connections stay, those still in their handshake included.
  void stopListening();
  // Stops listening and closes every connection: an open one with a going-away close
  // (each reports `onGone`), one still in its handshake at once.
  void close();
  // One text message on the connection, if it is still open. A connection that still
  // has more than `maxUnsentBytes` waiting is closed instead.
  void send(QWebSocket* connection, const QByteArray& text);
  // The connection proved itself (paired, or presented a paired phone's token).
  void markAuthenticated(QWebSocket* connection);

  std::function<void(QWebSocket*)> onReady;                       // handshake done
  std::function<void(QWebSocket*, const QByteArray&)> onMessage;  // text or binary
  std::function<void(QWebSocket*)> onGone;                        // closed or failed
  std::function<void(const QString&)> onError;                    // the listener failed

 private:
  // One admitted TCP connection, before and after its WebSocket handshake.
  struct Peer {
    uint64_t order = 0;  // admission order: lower is older
    QHostAddress address;
    QWebSocket* connection = nullptr;
    bool authenticated = false;
    QTimer* timer = nullptr;              // the handshake, then the silence allowance
    WebSocketPeerGuard* guard = nullptr;  // a child of the TCP socket
  };

  void accept();
  bool makeRoomForNewcomer(const QHostAddress& address);
  void adopt();
  void watch(QWebSocket* connection);
  void received(QWebSocket* connection);
  void release(QObject* socket);
  void drop(QObject* socket);
  // How an adopted connection is ended: cut, or told that the server is going away.
  enum class Farewell { none, goingAway };
  void end(QWebSocket* connection, Farewell farewell = Farewell::none);
  QObject* socketOf(QWebSocket* connection) const;

  const Limits limits_;
  QTcpServer* tcp_ = nullptr;
  QWebSocketServer* webSockets_ = nullptr;
  std::map<QObject*, Peer> peers_;  // keyed by the admitted TCP socket, until it is gone
  std::map<QWebSocket*, QObject*> connections_;
  uint64_t admitted_ = 0;
};

}  // namespace oskavel
