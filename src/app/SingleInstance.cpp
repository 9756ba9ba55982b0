/*
 * Makes the first launch the owner of a local socket and turns a later launch into a message to
 * it. `claim` tries to connect as a client and, failing that, listens as the server. `accept` then
 * gathers a connection's bytes until they hold a request and passes it to `deliver`, which calls
 * the handler or, until `serve` has set one, queues it. Reading is driven by Qt's signals, so
 * requests arrive only while an event loop runs.
 */
#include "app/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <utility>

namespace oskavel {

namespace {

constexpr int connectTimeoutMs = 1000;
constexpr int writeTimeoutMs = 2000;

// One request: its arguments, one per line, ended by an empty line.
QByteArray encode(const QStringList& request) {
  QByteArray bytes;
  for (const auto& argument : request) {
    QString line = argument;
    // A newline inside an argument would split it in two, so "a\nb" travels as "a b".
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    bytes += line.toUtf8() + '\n';
  }
  return bytes + '\n';
}

}  // namespace

QString SingleInstance::defaultName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) {
    folder = QDir::tempPath();
  }
  return folder + QStringLiteral("/oskavel-") + QString::number(::getuid()) +
         QStringLiteral(".socket");
}

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(const QStringList& request) {
  QLocalSocket other;
  other.connectToServer(name_);
  if (other.waitForConnected(connectTimeoutMs)) {
    other.write(encode(request));
    other.waitForBytesWritten(writeTimeoutMs);
    other.disconnectFromServer();
    return false;
  }
  // Nobody answers: a socket left by a process that died is removed and taken over.
  QLocalServer::removeServer(name_);
  server_ = std::make_unique<QLocalServer>();
  // Has to come before `listen`, which creates the socket with these access rights.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // Still the only instance we know of; run without the channel.
    server_.reset();
    return true;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Shared with the lambda below, so it outlives this call and joins a request that comes in
    // several reads.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      if (buffer->size() > maxMessageBytes) {
        socket->abort();
        return;
      }
      const int end = buffer->indexOf("\n\n");
      // An empty request is a lone newline and holds no "\n\n"; it is recognised by its first
      // byte.
      if (end < 0 && !buffer->startsWith('\n')) {
        return;
      }
      QStringList request;
      // "a\nb\n\n" gives `end` 3, and the three bytes before it split into "a" and "b".
      if (end > 0) {
        for (const auto& line : buffer->left(end).split('\n')) {
          request << QString::fromUtf8(line);
        }
      }
      buffer->clear();
      socket->disconnectFromServer();
      deliver(std::move(request));
    });
  }
}

void SingleInstance::deliver(QStringList request) {
  if (handler_) {
    handler_(request);
  } else if (waiting_.size() < static_cast<size_t>(maxWaitingRequests)) {
    waiting_.push_back(std::move(request));
  }
}

void SingleInstance::serve(std::function<void(const QStringList& request)> handler) {
  handler_ = std::move(handler);
  // The queue is emptied before the handler runs, and `handler_` is already set, so a request that
  // arrives during a call goes straight to the handler and does not disturb this loop.
  for (const QStringList& request : std::exchange(waiting_, {})) {
    handler_(request);
  }
}

}  // namespace oskavel
