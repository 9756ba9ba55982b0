#include "support/net/RawWebSocketPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace oskavel {

RawWebSocketPeer::RawWebSocketPeer(uint16_t port, const std::string& source) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int small = 4096;
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  const timeval patience{1, 0};  // a full send buffer is not an answer
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  request_ =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
}

RawWebSocketPeer::~RawWebSocketPeer() {
  ::close(fd_);
}

bool RawWebSocketPeer::handshake() {
  return startHandshake() && finishHandshake();
}

bool RawWebSocketPeer::startHandshake() {
  return connected_ && write(request_);
}

bool RawWebSocketPeer::finishHandshake() {
  if (!write("\r\n")) {
    return false;
  }
  std::string response;
  char c = 0;
  while (response.find("\r\n\r\n") == std::string::npos && readExactly(&c, 1, 5000)) {
    response += c;
  }
  return response.rfind("HTTP/1.1 101", 0) == 0;
}

bool RawWebSocketPeer::sendText(const std::string& text) {
  return sendFrame(0x1, text);
}

bool RawWebSocketPeer::sendPing(const std::string& payload) {
  return sendFrame(0x9, payload);
}

bool RawWebSocketPeer::sendFrame(uint8_t opcode, const std::string& payload) {
  std::string frame{
      static_cast<char>(0x80 | opcode), static_cast<char>(0x80 | payload.size()), 0, 0, 0, 0};
  frame += payload;
  const ssize_t sent = ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
  return sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
}

std::optional<std::string> RawWebSocketPeer::nextText(int timeoutMs) {
  for (;;) {
    uint8_t header[2];
    if (!readExactly(header, 2, timeoutMs)) {
      return std::nullopt;
    }
    uint64_t length = header[1] & 0x7F;
    if (length == 126 || length == 127) {
      uint8_t extended[8];
      const size_t size = length == 126 ? 2 : 8;
      if (!readExactly(extended, size, timeoutMs)) {
        return std::nullopt;
      }
      length = 0;
      for (size_t i = 0; i < size; ++i) {
        length = (length << 8) | extended[i];
      }
    }
    std::string payload(length, '\0');
    if (length > 0 && !readExactly(payload.data(), length, timeoutMs)) {
      return std::nullopt;
    }
    const uint8_t opcode = header[0] & 0x0F;
    if (opcode == 0x1) {
      return payload;
    }
    if (opcode == 0x8) {
      return std::nullopt;
    }
  }
}

bool RawWebSocketPeer::waitClosed(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{fd_, POLLIN, 0};
    if (::poll(&fd, 1, 100) > 0) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        return true;
      }
    }
  }
  return false;
}

bool RawWebSocketPeer::write(const std::string& bytes) {
  return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(bytes.size());
}

bool RawWebSocketPeer::readExactly(void* buffer, size_t count, int timeoutMs) {
  auto* bytes = static_cast<char*>(buffer);
  size_t got = 0;
  while (got < count) {
    pollfd fd{fd_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) {
      return false;
    }
    const ssize_t n = ::recv(fd_, bytes + got, count - got, 0);
    if (n <= 0) {
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace oskavel
