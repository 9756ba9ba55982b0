#include "platform/WebSocketPeerGuard.h"

#include <QTcpSocket>
#include <QWebSocket>

namespace oskavel {

namespace {

// The most a frame header of ours takes (no mask from this side), and how often Qt may
// split a large message into frames: allowing more than it takes only counts fewer
// control bytes.
constexpr qint64 headerBytes = 10;
constexpr qint64 smallestFrame = 4096;
// A pong the peer sends: a masked header.
constexpr qint64 pongHeaderBytes = 6;

}  // namespace

WebSocketPeerGuard::WebSocketPeerGuard(QTcpSocket* socket, Limits limits,
                                       std::function<void()> onExceeded)
    : QObject(socket), socket_(socket), limits_(limits), onExceeded_(std::move(onExceeded)) {
  if (limits_.maxBufferedBytes > 0) {
    // The socket stops reading from the system once this much waits unhandled.
    socket_->setReadBufferSize(limits_.maxBufferedBytes);
  }
  connect(socket_, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
    written_ += bytes;
    check();
  });
  // Every read is also the moment to see whether the peer keeps up with its answers.
  connect(socket_, &QTcpSocket::readyRead, this, [this] { check(); });
}

void WebSocketPeerGuard::adopt(QWebSocket* connection) {
  adopted_ = true;
  baseline_ = written_ + socket_->bytesToWrite();
  connect(connection, &QWebSocket::pong, this, [this](quint64, const QByteArray& payload) {
    pongsIn_ += payload.size() + pongHeaderBytes;
  });
  // Queued after the WebSocket layer's own handling of the same bytes, so the answers
  // to whatever they held are counted.
  connect(
      socket_, &QTcpSocket::readyRead, this, [this] { check(); }, Qt::QueuedConnection);
}

void WebSocketPeerGuard::sent(qint64 payloadBytes) {
  ours_ += payloadBytes + headerBytes * (payloadBytes / smallestFrame + 1);
}

void WebSocketPeerGuard::trust() {
  limits_.controlBudget = -1;
}

qint64 WebSocketPeerGuard::controlBytes() const {
  if (!adopted_) {
    return 0;
  }
  const qint64 out = written_ + socket_->bytesToWrite() - baseline_ - ours_;
  return std::max<qint64>(out, 0) + pongsIn_;
}

void WebSocketPeerGuard::check() {
  if (exceeded_) {
    return;
  }
  const bool unread = socket_->bytesToWrite() > limits_.maxUnsentBytes;
  const bool chatty = limits_.controlBudget >= 0 && controlBytes() > limits_.controlBudget;
  if (unread || chatty) {
    exceeded_ = true;
    if (onExceeded_) {
      onExceeded_();
    }
  }
}

}  // namespace oskavel
