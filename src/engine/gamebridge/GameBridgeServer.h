#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace oskavel {

class GameBridge;
class WebSocketPeerGuard;

// The bridge's listeners and connections. Lives on, and is only ever touched on,
// the bridge's thread. A connection holds a descriptor from its first byte: at most
// `GameBridge::maxHandshakes` may be in their handshake at once (a newcomer replaces the
// oldest), each for a limited time, so idle connections cannot take the descriptors the
// rest of the application needs.
class GameBridgeServer : public QObject {
 public:
  explicit GameBridgeServer(GameBridge& bridge);
  ~GameBridgeServer() override;

  // Listens on the loopback addresses; the port listened on, 0 on failure.
  uint16_t listen(uint16_t port);
  // Drops every game and stops listening.
  void shutDown();
  // Deletes every remaining child now; for the end of the bridge's thread.
  void deleteChildren();
  void send(const QString& frame);

 private:
  struct Handshake {
    uint64_t order = 0;  // lower is older
    QTimer* timer = nullptr;
    WebSocketPeerGuard* guard = nullptr;
  };

  QTcpServer* open(uint16_t port, bool ipv6);
  void accept(QTcpServer& server);
  void dropHandshake(QTcpSocket* socket);
  void forgetHandshake(QTcpSocket* socket);
  void adopt();
  void admit(QWebSocket* socket);
  void exceeded(QTcpSocket* socket);
  void received(QWebSocket* socket, const QByteArray& message);
  void drop(QWebSocket* socket);
  void countChanged();

  GameBridge& bridge_;
  QWebSocketServer* webSockets_ = nullptr;
  std::vector<QTcpServer*> servers_;
  std::map<QTcpSocket*, Handshake> handshakes_;
  uint64_t accepted_ = 0;
  std::map<QWebSocket*, QTcpSocket*> sockets_;  // every adopted connection's TCP socket
  std::set<QWebSocket*> clients_;
  std::set<QWebSocket*> paused_;
};

}  // namespace oskavel
