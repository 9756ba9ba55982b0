#pragma once

#include <QWebSocket>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "activity/SyncMessage.h"

namespace oskavel {

// A phone: one WebSocket connection to the sync server on 127.0.0.1, collecting what
// the server sends. Runs on the test's Qt loop.
class SyncTestClient {
 public:
  SyncTestClient();
  ~SyncTestClient();

  bool connectTo(uint16_t port);
  bool isConnected() const;
  // Waits until the server closes the connection.
  bool waitClosed();
  // The code of the server's close frame (normal when it sent none).
  QWebSocketProtocol::CloseCode closeCode() const { return socket_.closeCode(); }

  void sendText(const std::string& text);
  void send(const SyncMessage& message);
  // The next message from the server, waiting up to the timeout.
  std::optional<SyncMessage> next(int timeoutMs = 30000);
  // Sends and waits for the answer.
  std::optional<SyncMessage> ask(const SyncMessage& message);
  // Sends `count` pings of `payloadBytes` and waits until each was answered, or the
  // connection ended; true when every one was answered.
  bool pingAndWait(int count, int payloadBytes);

 private:
  QWebSocket socket_;
  std::deque<std::string> received_;
  bool closed_ = false;
  int pongs_ = 0;
};

}  // namespace oskavel
