#include "activity/SyncListener.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include "activity/SyncPeerPolicy.h"

namespace oskavel {

SyncListener::SyncListener(Limits limits, QObject* parent) : QObject(parent), limits_(limits) {
  webSockets_ =
      new QWebSocketServer(QStringLiteral("Oskavel"), QWebSocketServer::NonSecureMode, this);
  webSockets_->setHandshakeTimeout(10000);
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
    if (!SyncPeerPolicy::allows(socket->peerAddress()) ||
        static_cast<int>(open_.size()) >= limits_.maxConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    open_.insert(socket);
    // However the socket ends (handshake refused or timed out, connection closed),
    // it stops counting toward the limit once.
    connect(socket, &QObject::destroyed, this, [this](QObject* gone) { release(gone); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { release(socket); });
    webSockets_->handleConnection(socket);
  }
}

void SyncListener::release(QObject* socket) {
  open_.erase(socket);
}

void SyncListener::adopt() {
  while (QWebSocket* connection = webSockets_->nextPendingConnection()) {
    connection->setParent(this);
    connection->setMaxAllowedIncomingMessageSize(static_cast<quint64>(limits_.maxMessageSize));
    connection->setMaxAllowedIncomingFrameSize(static_cast<quint64>(limits_.maxMessageSize));
    connections_.insert(connection);
    connect(connection, &QWebSocket::textMessageReceived, this,
            [this, connection](const QString& text) {
              if (onMessage) {
                onMessage(connection, text.toUtf8());
              }
            });
    connect(connection, &QWebSocket::binaryMessageReceived, this,
            [this, connection](const QByteArray& bytes) {
              if (onMessage) {
                onMessage(connection, bytes);
              }
            });
    connect(connection, &QWebSocket::disconnected, this, [this, connection] {
      if (connections_.erase(connection) == 0) {
        return;
      }
      if (onGone) {
        onGone(connection);
      }
      connection->deleteLater();
    });
    if (onReady) {
      onReady(connection);
    }
  }
}

void SyncListener::send(QWebSocket* connection, const QByteArray& text) {
  if (connections_.count(connection) != 0 && connection->isValid()) {
    connection->sendTextMessage(QString::fromUtf8(text));
  }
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
  const auto connections = connections_;
  connections_.clear();
  for (QWebSocket* connection : connections) {
    connection->disconnect(this);
    connection->abort();
    if (onGone) {
      onGone(connection);
    }
    connection->deleteLater();
  }
}

}  // namespace oskavel
