#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace oskavel {

// A WebSocket client on a plain blocking socket, so that a test decides when (or
// never) it reads what the server sends, and from which loopback address it comes.
// Its receive buffer is small: what it does not read soon backs up into the server.
class RawWebSocketPeer {
 public:
  // Connects to 127.0.0.1:`port` from `source` (any address of 127.0.0.0/8).
  explicit RawWebSocketPeer(uint16_t port, const std::string& source = "127.0.0.1");
  ~RawWebSocketPeer();
  RawWebSocketPeer(const RawWebSocketPeer&) = delete;
  RawWebSocketPeer& operator=(const RawWebSocketPeer&) = delete;

  bool connected() const { return connected_; }
  // Sends the upgrade request and reads the answer: true for "101 Switching Protocols".
  bool handshake();
  // The upgrade request without its last line, as a peer that is still sending it.
  bool startHandshake();
  bool finishHandshake();

  // One masked frame (a zero mask leaves the payload as it is), of at most 125 bytes;
  // false once the server has closed the connection.
  bool sendText(const std::string& text);
  bool sendPing(const std::string& payload = {});
  // The payload of the next text frame from the server, skipping pongs; none when the
  // connection ends or nothing comes within `timeoutMs`.
  std::optional<std::string> nextText(int timeoutMs = 5000);
  // Waits until the server closes the connection (reading and dropping what comes).
  bool waitClosed(int timeoutMs = 10000);

 private:
  bool sendFrame(uint8_t opcode, const std::string& payload);
  bool write(const std::string& bytes);
  bool readExactly(void* buffer, size_t count, int timeoutMs);

  int fd_ = -1;
  bool connected_ = false;
  std::string request_;
};

}  // namespace oskavel
