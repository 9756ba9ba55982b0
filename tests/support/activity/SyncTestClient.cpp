/*
 * Drives a WebSocket connection from a test by turning socket signals into state and spinning the
 * Qt loop until that state ends a wait. Arriving texts queue up in received_ in order, so next()
 * can return one that came in before the call. Once closed_ is set it stays set, so one client
 * serves one connection.
 */
#include "support/activity/SyncTestClient.h"

#include <QUrl>

#include "support/qt/SpinUntil.h"

namespace oskavel {

SyncTestClient::SyncTestClient() {
  QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                   [this](const QString& text) { received_.push_back(text.toStdString()); });
  QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closed_ = true; });
  QObject::connect(&socket_, &QWebSocket::pong, [this] { pongs_ += 1; });
}

SyncTestClient::~SyncTestClient() {
  socket_.abort();
}

bool SyncTestClient::connectTo(uint16_t port) {
  socket_.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
  // A close also ends the wait, so the state is checked again to tell the two apart.
  return spinUntil(
             [this] { return socket_.state() == QAbstractSocket::ConnectedState || closed_; }) &&
         socket_.state() == QAbstractSocket::ConnectedState;
}

bool SyncTestClient::isConnected() const {
  return socket_.state() == QAbstractSocket::ConnectedState;
}

bool SyncTestClient::waitClosed() {
  return spinUntil([this] { return closed_; });
}

void SyncTestClient::sendText(const std::string& text) {
  socket_.sendTextMessage(QString::fromStdString(text));
}

void SyncTestClient::send(const SyncMessage& message) {
  sendText(message.encoded().value());
}

std::optional<SyncMessage> SyncTestClient::next(int timeoutMs) {
  if (!spinUntil([this] { return !received_.empty(); }, timeoutMs)) {
    return std::nullopt;
  }
  std::string text = std::move(received_.front());
  received_.pop_front();
  return SyncMessage::decode(text);
}

std::optional<SyncMessage> SyncTestClient::ask(const SyncMessage& message) {
  // Anything still unread in the queue comes back before the answer.
  send(message);
  return next();
}

bool SyncTestClient::pingAndWait(int count, int payloadBytes) {
  // Counted from the pongs already seen: with 3 seen and a count of 2, the wait is for 5.
  const int answered = pongs_ + count;
  for (int i = 0; i < count; ++i) {
    socket_.ping(QByteArray(payloadBytes, 'p'));
  }
  return spinUntil([&] { return pongs_ >= answered || closed_; }) && pongs_ >= answered;
}

}  // namespace oskavel
