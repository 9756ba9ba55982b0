#include "activity/SyncListener.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

#include "activity/SyncPeerPolicy.h"
#include "platform/WebSocketPeerGuard.h"

namespace oskavel {

namespace {

// One address per peer, whether it came over IPv4 or as an IPv4-mapped IPv6 address.
QHostAddress unmapped(const QHostAddress& address) {
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  return mapped ? QHostAddress(v4) : address;
}

}  // namespace

SyncListener::SyncListener(Limits limits, QObject* parent) : QObject(parent), limits_(limits) {
  webSockets_ =
      new QWebSocketServer(QStringLiteral("Oskavel"), QWebSocketServer::NonSecureMode, this);
  // Qt applies this only to connections it accepts itself, not to handed-over sockets;
  // accept() below keeps its own time.
  webSockets_->setHandshakeTimeout(limits_.handshakeTimeoutMs);
  connect(webSockets_, &QWebSocketServer::newConnection, this, [this] { adopt(); });
}

SyncListener::~SyncListener() {
  close();
}

bool SyncListener::listen(const QHostAddress& address, quint16 port, QString* error) {
  stopListening();
  tcp_ = new QTcpServer(this);
  // Connections are admitted by accept() below; none queue inside the server.
  tcp_->setMaxPendingConnections(limits_.maxConnections);
  connect(tcp_, &QTcpServer::newConnection, this, [this] { accept(); });
  connect(tcp_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
    if (onError) {
      onError(tcp_->errorString());
    }
  });
  if (!tcp_->listen(address, port)) {
    if (error) {
      *error = tcp_->errorString();
    }
    delete tcp_;
    tcp_ = nullptr;
    return false;
  }
  return true;
}

quint16 SyncListener::port() const {
  return tcp_ ? tcp_->serverPort() : 0;
}

void SyncListener::accept() {
  while (tcp_ && tcp_->hasPendingConnections()) {
    QTcpSocket* socket = tcp_->nextPendingConnection();
    // Ours, not the TCP server's: a restart of listening replaces the server, and the
    // connection outlives it (its WebSocket, once made, deletes the socket with itself).
    socket->setParent(this);
    const QHostAddress address = unmapped(socket->peerAddress());
    if (!SyncPeerPolicy::allows(address) || !makeRoomForNewcomer(address)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    Peer& peer = peers_[socket];
    peer.order = ++admitted_;
    peer.address = address;
    WebSocketPeerGuard::Limits limits;
    limits.maxUnsentBytes = limits_.maxUnsentBytes;
    limits.maxBufferedBytes = 2 * limits_.maxMessageSize + 64 * 1024;
    limits.controlBudget = limits_.unauthenticatedControlBytes;
    // Dropped from the event loop: the guard speaks from inside the socket's signals.
    peer.guard = new WebSocketPeerGuard(socket, limits, [this, socket] {
      QMetaObject::invokeMethod(
          this, [this, socket] { drop(socket); }, Qt::QueuedConnection);
    });
    peer.timer = new QTimer(this);
    peer.timer->setSingleShot(true);
    connect(peer.timer, &QTimer::timeout, this, [this, socket] { drop(socket); });
    peer.timer->start(limits_.handshakeTimeoutMs);
    // However the socket ends (handshake refused or timed out, connection closed),
    // it stops counting toward the limit once.
    connect(socket, &QObject::destroyed, this, [this](QObject* gone) { release(gone); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { release(socket); });
    webSockets_->handleConnection(socket);
  }
}

// Connections that have not authenticated may fill half of the slots, so a paired phone
// always gets in. A newcomer takes the place of the oldest of them from the address
// that holds the most (the newcomer counted with its own): a flood from one address
// replaces only its own connections, never a phone's handshake from another.
bool SyncListener::makeRoomForNewcomer(const QHostAddress& address) {
  const int unauthenticatedSlots = std::max(1, limits_.maxConnections / 2);
  std::map<QString, int> held;  // unauthenticated connections by address
  int unauthenticated = 0;
  for (const auto& [socket, peer] : peers_) {
    if (!peer.authenticated) {
      held[peer.address.toString()] += 1;
      unauthenticated += 1;
    }
  }
  if (unauthenticated >= unauthenticatedSlots) {
    held[address.toString()] += 1;
    int most = 0;
    for (const auto& [holder, count] : held) {
      most = std::max(most, count);
    }
    QObject* oldest = nullptr;
    uint64_t oldestOrder = 0;
    for (const auto& [socket, peer] : peers_) {
      if (!peer.authenticated && held[peer.address.toString()] == most &&
          (!oldest || peer.order < oldestOrder)) {
        oldest = socket;
        oldestOrder = peer.order;
      }
    }
    if (oldest) {
      drop(oldest);
    }
  }
  return static_cast<int>(peers_.size()) < limits_.maxConnections;
}

void SyncListener::release(QObject* socket) {
  auto it = peers_.find(socket);
  if (it == peers_.end()) {
    return;
  }
  it->second.timer->stop();
  it->second.timer->deleteLater();  // may be the timer whose timeout is running
  peers_.erase(it);
}

// Ends an admitted connection at once, whatever stage it is in.
void SyncListener::drop(QObject* socket) {
  auto it = peers_.find(socket);
  if (it == peers_.end()) {
    return;
  }
  QWebSocket* connection = it->second.connection;
  if (connection && connections_.count(connection) != 0) {
    end(connection);
    return;
  }
  release(socket);
  if (auto* tcp = qobject_cast<QTcpSocket*>(socket)) {
    tcp->abort();
    tcp->deleteLater();
  }
}

// The one way an adopted connection goes: it stops counting, its owner hears of it
// once, and it is deleted.
void SyncListener::end(QWebSocket* connection, Farewell farewell) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) {
    return;
  }
  QObject* socket = it->second;
  connections_.erase(it);
  release(socket);
  connection->disconnect(this);
  if (farewell == Farewell::goingAway) {
    // Flushed to the system at once: the abort below does not lose the close frame.
    connection->close(QWebSocketProtocol::CloseCodeGoingAway);
  }
  connection->abort();
  if (onGone) {
    onGone(connection);
  }
  connection->deleteLater();
}

QObject* SyncListener::socketOf(QWebSocket* connection) const {
  auto it = connections_.find(connection);
  return it == connections_.end() ? nullptr : it->second;
}

void SyncListener::adopt() {
  while (QWebSocket* connection = webSockets_->nextPendingConnection()) {
    connection->setParent(this);
    connection->setMaxAllowedIncomingMessageSize(static_cast<quint64>(limits_.maxMessageSize));
    connection->setMaxAllowedIncomingFrameSize(static_cast<quint64>(limits_.maxMessageSize));
    // The handshake's TCP connection is the one from the same peer address and port.
    QObject* socket = nullptr;
    for (auto& [candidate, peer] : peers_) {
      auto* tcp = qobject_cast<QTcpSocket*>(candidate);
      if (!peer.connection && tcp && tcp->peerAddress() == connection->peerAddress() &&
          tcp->peerPort() == connection->peerPort()) {
        socket = candidate;
        peer.connection = connection;
        peer.guard->adopt(connection);
        peer.timer->start(limits_.unauthenticatedIdleMs);
        break;
      }
    }
    if (!socket) {
      // Its slot was given up while the handshake finished: not ours to keep.
      connection->abort();
      connection->deleteLater();
      continue;
    }
    connections_[connection] = socket;
    watch(connection);
    if (onReady) {
      onReady(connection);
    }
  }
}

void SyncListener::watch(QWebSocket* connection) {
  connect(connection, &QWebSocket::textMessageReceived, this,
          [this, connection](const QString& text) {
            received(connection);
            if (onMessage) {
              onMessage(connection, text.toUtf8());
            }
          });
  connect(connection, &QWebSocket::binaryMessageReceived, this,
          [this, connection](const QByteArray& bytes) {
            received(connection);
            if (onMessage) {
              onMessage(connection, bytes);
            }
          });
  connect(connection, &QWebSocket::disconnected, this, [this, connection] { end(connection); });
}

void SyncListener::received(QWebSocket* connection) {
  if (QObject* socket = socketOf(connection)) {
    Peer& peer = peers_.at(socket);
    if (!peer.authenticated) {
      peer.timer->start(limits_.unauthenticatedIdleMs);
    }
  }
}

void SyncListener::markAuthenticated(QWebSocket* connection) {
  if (QObject* socket = socketOf(connection)) {
    Peer& peer = peers_.at(socket);
    peer.authenticated = true;
    peer.guard->trust();
    peer.timer->stop();
  }
}

void SyncListener::send(QWebSocket* connection, const QByteArray& text) {
  QObject* socket = socketOf(connection);
  if (!socket || !connection->isValid()) {
    return;
  }
  if (connection->bytesToWrite() > limits_.maxUnsentBytes) {
    drop(socket);  // it does not read what it asks for
    return;
  }
  peers_.at(socket).guard->sent(text.size());
  connection->sendTextMessage(QString::fromUtf8(text));
}

void SyncListener::stopListening() {
  if (tcp_) {
    tcp_->close();
    delete tcp_;
    tcp_ = nullptr;
  }
}

void SyncListener::close() {
  stopListening();
  // Phones are told the server is going away; peers still in their handshake are cut.
  while (!connections_.empty()) {
    end(connections_.begin()->first, Farewell::goingAway);
  }
  while (!peers_.empty()) {
    drop(peers_.begin()->first);
  }
}

}  // namespace oskavel
