/*
 * Takes loopback TCP connections from its own listeners, carries them through the WebSocket
 * handshake and then serves them as games. A connection sits in handshakes_ from accept() until
 * adopt() moves it to sockets_, and admit() adds it to clients_ unless it is refused; paused_ is a
 * subset of clients_. Messages come in through received(), frames go out through send(), and
 * countChanged() hands the totals to the bridge. forgetHandshake() and drop() tolerate a second
 * call for the same connection, because several signals can report one ending. Nothing here is
 * locked, so everything must run on one thread.
 */
#include "engine/gamebridge/GameBridgeServer.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include "engine/gamebridge/GameBridge.h"
#include "engine/gamebridge/GameCommand.h"
#include "engine/gamebridge/GameOrigin.h"
#include "platform/LogCategories.h"
#include "platform/WebSocketPeerGuard.h"

namespace oskavel {

// webSockets_ never listens itself: accept() feeds it sockets, which lets handshakes be counted
// and timed before a QWebSocket exists.
GameBridgeServer::GameBridgeServer(GameBridge& bridge) : bridge_(bridge) {
  webSockets_ =
      new QWebSocketServer(QStringLiteral("Oskavel"), QWebSocketServer::NonSecureMode, this);
  connect(webSockets_, &QWebSocketServer::originAuthenticationRequired, this,
          [](QWebSocketCorsAuthenticator* authenticator) {
            authenticator->setAllowed(isAllowedGameOrigin(authenticator->origin().toStdString()));
          });
  connect(webSockets_, &QWebSocketServer::newConnection, this, [this] { adopt(); });
}

GameBridgeServer::~GameBridgeServer() {
  // Children go after this body; their last signals must not reach a half-gone server.
  for (QObject* child : children()) {
    child->disconnect(this);
  }
}

QTcpServer* GameBridgeServer::open(uint16_t port, bool ipv6) {
  auto* server = new QTcpServer(this);
  connect(server, &QTcpServer::newConnection, this, [this, server] { accept(*server); });
  connect(server, &QTcpServer::acceptError, this, [server] {
    qCWarning(oskavelGameBridge).noquote()
        << QStringLiteral("Oskavel game bridge failed: ") + server->errorString();
  });
  const QHostAddress address(ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
  if (!server->listen(address, port)) {
    // Only the IPv4 failure is logged; a machine without ::1 still has a working bridge.
    if (!ipv6) {
      qCWarning(oskavelGameBridge).noquote()
          << QStringLiteral("Oskavel game bridge could not start: ") + server->errorString();
    }
    delete server;
    return nullptr;
  }
  servers_.push_back(server);
  return server;
}

// With port 0 the system picks the IPv4 port, say 40000, and the IPv6 listener then asks for that
// same 40000, so one number serves both. The IPv6 result does not affect the return value.
uint16_t GameBridgeServer::listen(uint16_t port) {
  QTcpServer* server = open(port, false);
  if (!server) {
    return 0;
  }
  // Games that reach "localhost" over IPv6 find the bridge too, where ::1 exists.
  open(server->serverPort(), true);
  return server->serverPort();
}

void GameBridgeServer::accept(QTcpServer& server) {
  while (server.hasPendingConnections()) {
    QTcpSocket* socket = server.nextPendingConnection();
    if (socket == nullptr) {
      return;
    }
    // A pending socket is a child of its listener; without a new parent it would be deleted along
    // with the listener.
    socket->setParent(this);
    // With 32 handshakes numbered 1 to 32 pending, the next connection evicts number 1 and becomes
    // number 33, so the map never exceeds the limit.
    if (handshakes_.size() >= static_cast<size_t>(GameBridge::maxHandshakes)) {
      auto oldest = std::min_element(
          handshakes_.begin(), handshakes_.end(),
          [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
      dropHandshake(oldest->first);
    }
    Handshake& handshake = handshakes_[socket];
    handshake.order = ++accepted_;
    WebSocketPeerGuard::Limits limits;
    limits.maxUnsentBytes = 2 * GameBridge::maxUnsentBytes;
    // Comes to 2 * 65536 + 65536 = 196608 bytes.
    limits.maxBufferedBytes = 2 * static_cast<qint64>(GameBridge::maxMessageBytes) + 64 * 1024;
    // Dropped from the event loop: the guard speaks from inside the socket's signals.
    handshake.guard = new WebSocketPeerGuard(socket, limits, [this, socket] {
      QMetaObject::invokeMethod(
          this, [this, socket] { exceeded(socket); }, Qt::QueuedConnection);
    });
    handshake.timer = new QTimer(this);
    handshake.timer->setSingleShot(true);
    connect(handshake.timer, &QTimer::timeout, this, [this, socket] { dropHandshake(socket); });
    handshake.timer->start(GameBridge::handshakeTimeoutMs);
    // Only the pointer is used, as a key: the socket is already on its way out.
    connect(socket, &QObject::destroyed, this, [this, socket] { forgetHandshake(socket); });
    connect(socket, &QAbstractSocket::disconnected, this,
            [this, socket] { forgetHandshake(socket); });
    // Handed over last, once the entry, guard, timer and signal handlers are in place.
    webSockets_->handleConnection(socket);
  }
}

void GameBridgeServer::forgetHandshake(QTcpSocket* socket) {
  auto it = handshakes_.find(socket);
  if (it == handshakes_.end()) {
    return;
  }
  it->second.timer->stop();
  it->second.timer->deleteLater();  // may be the timer whose timeout is running
  handshakes_.erase(it);
}

void GameBridgeServer::dropHandshake(QTcpSocket* socket) {
  if (!handshakes_.contains(socket)) {
    return;
  }
  // Forgotten before the abort, so the disconnected signal that abort() can emit finds no entry
  // and does nothing.
  forgetHandshake(socket);
  socket->abort();
  socket->deleteLater();
}

void GameBridgeServer::adopt() {
  while (QWebSocket* socket = webSockets_->nextPendingConnection()) {
    socket->setParent(this);
    // The handshake's TCP connection is the one from the same peer address and port.
    QTcpSocket* tcp = nullptr;
    for (auto& [candidate, handshake] : handshakes_) {
      if (candidate->peerAddress() == socket->peerAddress() &&
          candidate->peerPort() == socket->peerPort()) {
        tcp = candidate;
        handshake.guard->adopt(socket);
        break;
      }
    }
    if (!tcp) {
      // Its handshake was given up while it finished: not ours to keep.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Stops the handshake timer, which would otherwise abort the connection after it became a
    // game.
    forgetHandshake(tcp);
    // Recorded before admit(), since drop() releases only sockets listed here, refused ones
    // included.
    sockets_[socket] = tcp;
    admit(socket);
  }
}

void GameBridgeServer::admit(QWebSocket* socket) {
  connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
  // Paused games count towards the limit: with 16 connected, a 17th is closed without ever
  // entering clients_, so the counts stay as they are.
  if (clients_.size() >= static_cast<size_t>(GameBridge::maxGames) ||
      socket->state() != QAbstractSocket::ConnectedState) {
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Too many games"));
    return;
  }
  socket->setMaxAllowedIncomingMessageSize(GameBridge::maxMessageBytes);
  socket->setMaxAllowedIncomingFrameSize(GameBridge::maxMessageBytes);
  connect(socket, &QWebSocket::textMessageReceived, this,
          [this, socket](const QString& message) { received(socket, message.toUtf8()); });
  connect(socket, &QWebSocket::binaryMessageReceived, this,
          [this, socket](const QByteArray& message) { received(socket, message); });
  connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          [this, socket] {
            // abort() may already run drop() through the disconnected signal; the call after it
            // then returns early.
            socket->abort();
            drop(socket);
          });
  clients_.insert(socket);
  countChanged();
}

// Runs queued, so the connection may have ended meanwhile. The pointer is first looked up as a
// key, and an unknown one is ignored.
void GameBridgeServer::exceeded(QTcpSocket* socket) {
  if (handshakes_.contains(socket)) {
    dropHandshake(socket);
    return;
  }
  for (const auto& [connection, tcp] : sockets_) {
    if (tcp == socket) {
      // Copied out of the map because abort() can lead to drop(), which erases this entry; for the
      // same reason the loop must not continue afterwards.
      QWebSocket* game = connection;
      game->abort();  // it does not read what it is sent
      drop(game);
      return;
    }
  }
}

void GameBridgeServer::received(QWebSocket* socket, const QByteArray& message) {
  // A dropped socket lives on until its deferred deletion, and messages it still delivers are
  // ignored.
  if (!clients_.contains(socket)) {
    return;
  }
  auto command = parseGameCommand(std::string_view(message.constData(), message.size()));
  if (!command) {
    return;  // ignored, and the game stays connected
  }
  switch (*command) {
    case GameCommand::recenter:
      if (bridge_.onRecenter) {
        bridge_.onRecenter();
      }
      break;
    case GameCommand::pause:
      // A repeated pause, or a resume without a pause, leaves the set and therefore the counts
      // unchanged.
      paused_.insert(socket);
      countChanged();
      break;
    case GameCommand::resume:
      paused_.erase(socket);
      countChanged();
      break;
  }
}

void GameBridgeServer::send(const QString& frame) {
  for (QWebSocket* socket : clients_) {
    // Exactly 1048576 unsent bytes still gets the frame; one byte more skips it for this game
    // only.
    if (socket->bytesToWrite() > GameBridge::maxUnsentBytes) {
      continue;  // not keeping up: skip frames rather than grow without bound
    }
    socket->sendTextMessage(frame);
  }
}

void GameBridgeServer::drop(QWebSocket* socket) {
  paused_.erase(socket);
  // Membership in sockets_ decides who cleans up, so deleteLater() and the count update happen
  // once per connection.
  if (sockets_.erase(socket) == 0) {
    return;  // already dropped
  }
  if (clients_.erase(socket) > 0) {
    countChanged();
  }
  // Deferred because drop() often runs inside one of this socket's own signals.
  socket->deleteLater();
}

void GameBridgeServer::shutDown() {
  // Called only from a queued call, never from a socket's own signal, so the
  // listeners and games can go at once.
  for (QTcpServer* server : servers_) {
    server->disconnect(this);
    server->close();
    delete server;
  }
  servers_.clear();
  while (!handshakes_.empty()) {
    // Erases the entry, so the loop takes begin() afresh each time.
    dropHandshake(handshakes_.begin()->first);
  }
  for (const auto& [socket, tcp] : sockets_) {
    // Disconnected first, or closing would call drop() and change sockets_ during the loop.
    socket->disconnect(this);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    delete socket;
  }
  sockets_.clear();
  clients_.clear();
  paused_.clear();
  countChanged();
}

// Must come after shutDown(): it also deletes webSockets_ and any listeners or games left, without
// clearing the pointers kept to them.
void GameBridgeServer::deleteChildren() {
  // Sockets that closed by themselves and still wait for their deferred deletion.
  for (QObject* child : children()) {
    child->disconnect(this);
  }
  qDeleteAll(children());
}

// Three games with one paused are reported as 3 and 2.
void GameBridgeServer::countChanged() {
  int count = static_cast<int>(clients_.size());
  int playing = 0;
  for (QWebSocket* socket : clients_) {
    playing += paused_.contains(socket) ? 0 : 1;
  }
  bridge_.setCount(count, playing);
}

}  // namespace oskavel
