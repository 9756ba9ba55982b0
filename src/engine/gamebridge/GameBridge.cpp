/*
 * Keeps a WebSocket server object on its own event-loop thread and, while that thread runs,
 * reaches it through queued calls. Starting and destroying block until their call has run;
 * stopping and broadcasting only schedule theirs. Client numbers come back through a locked pair
 * of counts, the port through an atomic.
 */
#include "engine/gamebridge/GameBridge.h"

#include <QMetaObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <mutex>

#include "engine/gamebridge/GameBridgeServer.h"

namespace oskavel {

struct GameBridge::Shared {
  QThread thread;
  GameBridgeServer* server = nullptr;  // lives on `thread`
  std::atomic<uint16_t> listeningPort{0};
  mutable std::mutex countLock;  // guards the two counts only
  int count = 0;
  int playing = 0;
};

GameBridge::GameBridge(uint16_t listenPort)
    : shared_(std::make_unique<Shared>()), listenPort_(listenPort) {
  // The queue's name; Linux keeps the first 15 characters for the thread.
  shared_->thread.setObjectName(QStringLiteral("oskavel.gamebridge"));
}

GameBridge::~GameBridge() {
  GameBridgeServer* server = shared_->server;
  if (server == nullptr) {
    return;
  }
  // Clearing the callbacks on the thread that runs them means none can be in progress. The
  // blocking call would deadlock if the destructor ran on the bridge's own thread.
  QMetaObject::invokeMethod(
      server,
      [this, server] {
        onRecenter = nullptr;
        onClientsChanged = nullptr;
        server->shutDown();
        server->deleteChildren();
      },
      Qt::BlockingQueuedConnection);
  shared_->thread.quit();
  shared_->thread.wait();
  // Nothing of it is left on the finished thread but the bare object.
  delete server;
}

void GameBridge::start() {
  // The pointer stays set after a stop, so a later start returns here.
  if (shared_->server != nullptr) {
    return;
  }
  shared_->server = new GameBridgeServer(*this);
  shared_->server->moveToThread(&shared_->thread);
  shared_->thread.start();
  GameBridgeServer* server = shared_->server;
  QMetaObject::invokeMethod(
      server, [this, server] { shared_->listeningPort = server->listen(listenPort_); },
      Qt::BlockingQueuedConnection);
}

void GameBridge::stop() {
  if (shared_->server == nullptr) {
    return;
  }
  GameBridgeServer* server = shared_->server;
  QMetaObject::invokeMethod(server, [this, server] {
    server->shutDown();
    shared_->listeningPort = 0;
  });
}

int GameBridge::clientCount() const {
  std::lock_guard lock(shared_->countLock);
  return shared_->count;
}

int GameBridge::playingCount() const {
  std::lock_guard lock(shared_->countLock);
  return shared_->playing;
}

uint16_t GameBridge::listeningPort() const {
  return shared_->listeningPort;
}

void GameBridge::broadcast(std::string frame) {
  // Counts are reported by the server, so a count above zero also means the server pointer is set.
  if (clientCount() < 1) {
    return;
  }
  GameBridgeServer* server = shared_->server;
  QMetaObject::invokeMethod(server, [server, frame = std::move(frame)] {
    server->send(QString::fromUtf8(frame.data(), static_cast<qsizetype>(frame.size())));
  });
}

void GameBridge::setCount(int count, int playing) {
  {
    std::lock_guard lock(shared_->countLock);
    if (count == shared_->count && playing == shared_->playing) {
      return;
    }
    shared_->count = count;
    shared_->playing = playing;
  }
  // Called outside the lock so that the callback may read the counts. It also runs when only the
  // playing number changed.
  if (onClientsChanged) {
    onClientsChanged(count);
  }
}

}  // namespace oskavel
