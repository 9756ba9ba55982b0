#pragma once

#include <QObject>
#include <functional>

class QTcpSocket;
class QWebSocket;

namespace oskavel {

// Bounds what one WebSocket peer can make this process hold, whatever it sends: the
// bytes waiting for it to read (Qt's own answers to its pings included, which no send
// of ours sees), the bytes it sent that wait to be handled, and, until it has proven
// itself, the control frames it may send at all. Lives on the socket's thread, as a
// child of the socket.
class WebSocketPeerGuard : public QObject {
 public:
  struct Limits {
    // Bytes written to the peer that it has not read yet.
    qint64 maxUnsentBytes = 1 << 20;
    // Bytes read from the peer and not yet handled; room for the largest frame allowed
    // and then some. 0: no limit.
    qint64 maxBufferedBytes = 256 * 1024;
    // Bytes of control frames (pings answered, pongs received) the peer may cause
    // before it is trusted; negative: no budget.
    qint64 controlBudget = -1;
  };

  // Watches the socket from before its handshake; make it before the WebSocket layer
  // takes the socket. `onExceeded` runs once, when a limit is passed; the owner then
  // ends the connection.
  WebSocketPeerGuard(QTcpSocket* socket, Limits limits, std::function<void()> onExceeded);

  // The handshake is done and `connection` speaks on the socket.
  void adopt(QWebSocket* connection);
  // A message of `payloadBytes` that this side queued for the peer.
  void sent(qint64 payloadBytes);
  // The peer proved itself: its control frames are no longer counted.
  void trust();
  bool exceeded() const { return exceeded_; }

  // The control frames counted so far, in bytes.
  qint64 controlBytes() const;

 private:
  void check();

  QTcpSocket* socket_;
  Limits limits_;
  std::function<void()> onExceeded_;
  bool adopted_ = false;
  bool exceeded_ = false;
  qint64 written_ = 0;   // bytes handed to the system since the handshake
  qint64 baseline_ = 0;  // what the handshake's answer took of them
  qint64 ours_ = 0;      // bytes of our own messages, frame headers allowed for
  qint64 pongsIn_ = 0;   // bytes of pongs the peer sent
};

}  // namespace oskavel
