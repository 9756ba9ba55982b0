#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <set>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace oskavel {

class GameBridge;

// The bridge's listeners and connections. Lives on, and is only ever touched on,
// the bridge's thread.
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
  void accept(QWebSocketServer& server);
  void received(QWebSocket* socket, const QByteArray& message);
  void drop(QWebSocket* socket);
  void countChanged();

  GameBridge& bridge_;
  std::vector<QWebSocketServer*> servers_;
  std::set<QWebSocket*> clients_;
  std::set<QWebSocket*> paused_;
};

}  // namespace oskavel
