/*
 * Accepts WebSocket connections from games on the loopback addresses, carries out their commands
 * and sends frames to those that keep up. A handshake is judged by isAllowedGameOrigin, then
 * accept() sets the socket up and enters it in clients_. Messages pass through received() and
 * parseGameCommand, which lead to the bridge's onRecenter or to a change in paused_. paused_ stays
 * a subset of clients_, and countChanged() reports both after a change. Qt parent ownership covers
 * sockets and listeners, so code that deletes them early must also clear the sets and the list.
 */
#include "engine/gamebridge/GameBridgeServer.h"

#include <QDebug>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include "engine/gamebridge/GameBridge.h"
#include "engine/gamebridge/GameCommand.h"
#include "engine/gamebridge/GameOrigin.h"
#include "platform/LogCategories.h"

namespace oskavel {

GameBridgeServer::GameBridgeServer(GameBridge& bridge) : bridge_(bridge) {}

GameBridgeServer::~GameBridgeServer() {
  // Children go after this body; their last signals must not reach a half-gone server.
  for (QObject* child : children()) {
    // Also cuts the lambda connections, because they were made with this object as their context.
    child->disconnect(this);
  }
}

uint16_t GameBridgeServer::listen(uint16_t port) {
  auto open = [this](const QHostAddress& address, uint16_t at, bool report) -> uint16_t {
    auto* server =
        new QWebSocketServer(QStringLiteral("Oskavel"), QWebSocketServer::NonSecureMode, this);
    connect(server, &QWebSocketServer::originAuthenticationRequired, this,
            [](QWebSocketCorsAuthenticator* authenticator) {
              authenticator->setAllowed(isAllowedGameOrigin(authenticator->origin().toStdString()));
            });
    connect(server, &QWebSocketServer::newConnection, this, [this, server] { accept(*server); });
    connect(server, &QWebSocketServer::acceptError, this, [server] {
      qCWarning(oskavelGameBridge).noquote()
          << QStringLiteral("Oskavel game bridge failed: ") + server->errorString();
    });
    // Passing port 0 lets the system choose, and serverPort() below then gives the number really
    // bound.
    if (!server->listen(address, at)) {
      if (report) {
        qCWarning(oskavelGameBridge).noquote()
            << QStringLiteral("Oskavel game bridge could not start: ") + server->errorString();
      }
      // A listener that failed is neither kept as a child nor entered in servers_.
      delete server;
      return 0;
    }
    servers_.push_back(server);
    return server->serverPort();
  };
  uint16_t bound = open(QHostAddress(QHostAddress::LocalHost), port, true);
  if (bound != 0) {
    // Games that reach "localhost" over IPv6 find the bridge too, where ::1 exists.
    open(QHostAddress(QHostAddress::LocalHostIPv6), bound, false);
  }
  // Only the IPv4 result decides success; a failed IPv6 attempt is ignored.
  return bound;
}

void GameBridgeServer::accept(QWebSocketServer& server) {
  while (server.hasPendingConnections()) {
    QWebSocket* socket = server.nextPendingConnection();
    if (socket == nullptr) {
      return;
    }
    // Qt makes the socket a child of its listener. Without the new parent, deleting the listener
    // in shutDown() would delete sockets that clients_ still points to.
    socket->setParent(this);
    if (clients_.size() >= static_cast<size_t>(GameBridge::maxGames) ||
        socket->state() != QAbstractSocket::ConnectedState) {
      // A refused socket never enters clients_, so it is not counted and its messages are not
      // handled.
      connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Too many games"));
      continue;
    }
    socket->setMaxAllowedIncomingMessageSize(GameBridge::maxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(GameBridge::maxMessageBytes);
    // Text is turned back into UTF-8 so that text and binary messages share one parser.
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& message) { received(socket, message.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& message) { received(socket, message); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket] {
              // abort() can emit disconnected and so run drop() before the call below, which is
              // why drop() has to bear a second run.
              socket->abort();
              drop(socket);
            });
    clients_.insert(socket);
    countChanged();
  }
}

void GameBridgeServer::received(QWebSocket* socket, const QByteArray& message) {
  // A dropped socket lives on until its deferred deletion; a late pause from it must not put it
  // back into paused_.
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
      // A set makes a repeated pause count once, and a resume without a pause changes nothing.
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
  // Paused games get frames too; pausing only alters the playing count.
  for (QWebSocket* socket : clients_) {
    if (socket->bytesToWrite() > GameBridge::maxUnsentBytes) {
      continue;  // not keeping up: skip frames rather than grow without bound
    }
    socket->sendTextMessage(frame);
  }
}

void GameBridgeServer::drop(QWebSocket* socket) {
  // Both erasures come before countChanged(), which reads both sets. On a second run nothing is
  // erased and no count is reported.
  paused_.erase(socket);
  if (clients_.erase(socket) > 0) {
    countChanged();
  }
  // Deferred because drop() runs inside the socket's own signals.
  socket->deleteLater();
}

void GameBridgeServer::shutDown() {
  // Called only from a queued call, never from a socket's own signal, so the
  // listeners and games can go at once.
  for (QWebSocketServer* server : servers_) {
    server->disconnect(this);
    server->close();
    delete server;
  }
  servers_.clear();
  for (QWebSocket* socket : clients_) {
    // Must come before close(), whose disconnected signal would otherwise call drop() and erase
    // from the set this loop walks.
    socket->disconnect(this);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    delete socket;
  }
  clients_.clear();
  paused_.clear();
  countChanged();
}

void GameBridgeServer::deleteChildren() {
  // Sockets that closed by themselves and still wait for their deferred deletion.
  for (QObject* child : children()) {
    child->disconnect(this);
  }
  qDeleteAll(children());
}

void GameBridgeServer::countChanged() {
  int count = static_cast<int>(clients_.size());
  int playing = 0;
  for (QWebSocket* socket : clients_) {
    // Three clients with one of them paused give setCount(3, 2).
    playing += paused_.contains(socket) ? 0 : 1;
  }
  bridge_.setCount(count, playing);
}

}  // namespace oskavel
