#include "activity/SyncServer.h"

#include <QMetaObject>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include "activity/SessionLog.h"
#include "activity/SyncListener.h"
#include "activity/SyncWire.h"
#include "platform/DataFile.h"
#include "platform/LogCategories.h"
#include "platform/ServiceAdvertiser.h"

// The server's life on its thread: listening, advertising, restarts, the paired-device
// file and the hand-over to the main queue. Pairing and the messages are in
// SyncServerPairing.cpp.
namespace oskavel {

SyncServer::SyncServer(SessionLog& log, SyncHub& hub, Options options)
    : log_(log), hub_(hub), options_(std::move(options)) {
  try {
    if (auto bytes = DataFile::read(options_.storeURL)) {
      if (auto devices = SyncWire::decode<std::vector<PairedDevice>>(*bytes)) {
        devices_ = std::move(*devices);
        for (auto& device : devices_) {
          device.name = PairedDevice::cleanName(device.name);  // from an older version
        }
      } else {
        setDevicesAsideFirst_ = true;
      }
    }
  } catch (const std::exception&) {
    setDevicesAsideFirst_ = true;
  }
  thread_ = new QThread;
  thread_->setObjectName(QStringLiteral("oskavel.sync"));
  context_ = new QObject;
  context_->moveToThread(thread_);
  thread_->start();
}

SyncServer::~SyncServer() {
  *alive_ = false;
  // The listener is closed and deleted on the thread it works on, and blocking keeps this object
  // alive until that is done. Destroying the server from the sync thread would therefore deadlock.
  QMetaObject::invokeMethod(
      context_,
      [this] {
        teardown();
        delete listener_;
        listener_ = nullptr;
      },
      Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete context_;
  delete thread_;
}

std::vector<PairedDevice> SyncServer::devices() const {
  std::lock_guard lock(lock_);
  return devices_;
}

bool SyncServer::isListening() const {
  std::lock_guard lock(lock_);
  return listening_;
}

std::optional<SyncServer::OpenCode> SyncServer::pairingCode() const {
  const Date now = options_.clock();
  std::lock_guard lock(lock_);
  if (code_ && codeExpires_ > now) {
    return OpenCode{*code_, codeExpires_};
  }
  return std::nullopt;
}

std::set<std::string> SyncServer::connectedDeviceIDs() const {
  std::set<std::string> ids;
  // clients_ has no lock, so the set is collected on the sync thread. Capturing by reference works
  // because this call blocks until the lambda has run.
  QMetaObject::invokeMethod(
      context_,
      [&] {
        for (const auto& [connection, client] : clients_) {
          if (client.deviceID) {
            ids.insert(*client.deviceID);
          }
        }
      },
      Qt::BlockingQueuedConnection);
  return ids;
}

uint16_t SyncServer::port() const {
  uint16_t port = 0;
  QMetaObject::invokeMethod(
      context_, [&] { port = listener_ && tcpListening_ ? listener_->port() : 0; },
      Qt::BlockingQueuedConnection);
  return port;
}

void SyncServer::start() {
  onSyncThread([this] { startListening(); });
}

void SyncServer::stop() {
  onSyncThread([this] { teardown(); });
}

void SyncServer::announce(int64_t seq) {
  onSyncThread([this, seq] {
    SyncMessage message("changed");
    message.seq = seq;
    notifyAuthenticated(message);
  });
}

void SyncServer::announceState(bool active) {
  onSyncThread([this, active] {
    SyncMessage message("state");
    message.active = active;
    notifyAuthenticated(message);
  });
}

// --- on the sync thread ---

void SyncServer::startListening() {
  if (!listener_) {
    listener_ = new SyncListener(options_.limits, context_);
    listener_->onReady = [this](QWebSocket* connection) { clients_[connection] = Client{}; };
    listener_->onMessage = [this](QWebSocket* connection, const QByteArray& bytes) {
      receive(connection, bytes);
    };
    listener_->onGone = [this](QWebSocket* connection) {
      // The connection may be absent, for instance after teardown() has cleared the map. Only the
      // loss of an authenticated phone alters connectedDeviceIDs(), so other losses are not
      // announced.
      auto it = clients_.find(connection);
      if (it == clients_.end()) {
        return;
      }
      const bool authenticated = it->second.deviceID.has_value();
      clients_.erase(it);
      if (authenticated) {
        changed();
      }
    };
    listener_->onError = [this](const QString& error) {
      log("Oskavel sync failed: " + error.toStdString());
      setListening(false);
      restartLater();
    };
  }
  QString listenError;
  if (!listener_->listen(options_.address, options_.port, &listenError)) {
    log("Oskavel sync could not start: " + listenError.toStdString());
    return;
  }
  tcpListening_ = true;
  // Each advertisement gets its own number, so a late report about an earlier one is dropped once
  // it reaches the sync thread.
  const int generation = ++generation_;
  if (!options_.advertiser) {
    setListening(true);  // reachable by address only
    return;
  }
  // The advertiser is shared and may outlive the server, so its callback checks this flag before
  // using any member.
  std::weak_ptr<bool> alive = alive_;
  options_.advertiser->advertise(
      macName(), SyncWire::serviceType, listener_->port(),
      [this, alive, generation](ServiceAdvertiser::State state, const std::string& error) {
        if (auto a = alive.lock(); !a || !*a) {
          return;
        }
        onSyncThread([this, generation, state, error] {
          if (generation == generation_) {
            advertised(state == ServiceAdvertiser::State::established, error);
          }
        });
      });
}

void SyncServer::advertised(bool established, const std::string& error) {
  if (established) {
    setListening(true);
    return;
  }
  if (isListening()) {
    // Was reachable and no longer is: start over after a pause, like a failed listener.
    log("Oskavel sync failed: " + error);
    setListening(false);
    restartLater();
  } else {
    // Phones cannot find us until the responder answers; we keep listening meanwhile.
    log("Oskavel sync could not start: " + error);
  }
}

void SyncServer::restartLater() {
  // Raising the counter leaves only the newest restart valid. If an error raises it from 3 to 4,
  // the timer keeps 4; a stop() before it fires makes it 5, and the timer does nothing.
  const int generation = ++generation_;
  QTimer::singleShot(options_.restartDelayMs, context_, [this, generation] {
    if (generation != generation_) {
      return;  // stopped or restarted since
    }
    if (options_.advertiser) {
      options_.advertiser->withdraw();
    }
    if (listener_) {
      listener_->stopListening();
    }
    tcpListening_ = false;
    startListening();
  });
}

void SyncServer::teardown() {
  ++generation_;
  if (stampTimer_ && stampTimer_->isActive()) {
    stampTimer_->stop();
    writeSyncStamp();  // the last stamps are not lost to the coalescing
  }
  if (options_.advertiser) {
    options_.advertiser->withdraw();
  }
  if (listener_) {
    listener_->close();
  }
  clients_.clear();
  tcpListening_ = false;
  setListening(false);
}

void SyncServer::writeDevices() {
  std::optional<std::string> bytes;
  {
    std::lock_guard lock(lock_);
    bytes = SyncWire::encode(devices_);
  }
  if (!bytes) {
    return;
  }
  try {
    if (setDevicesAsideFirst_) {
      // If this throws, the flag stays set and the write below is skipped, so the old file is not
      // replaced.
      DataFile::setAside(options_.storeURL);  // never write over pairings we could not read
      setDevicesAsideFirst_ = false;
    }
    DataFile::writeAtomically(options_.storeURL, *bytes, 0600);
  } catch (const std::exception&) {
    // The list stays in memory; the next save tries again.
  }
}

// A phone that syncs in a loop would have the file rewritten for every reply: the
// first stamp is written at once, later ones together once the interval has passed.
void SyncServer::saveSyncStamp() {
  const qint64 interval = options_.stampSaveIntervalMs;
  if (!lastStampWrite_.isValid() || lastStampWrite_.elapsed() >= interval) {
    writeSyncStamp();
    return;
  }
  if (!stampTimer_) {
    stampTimer_ = new QTimer(context_);
    stampTimer_->setSingleShot(true);
    QObject::connect(stampTimer_, &QTimer::timeout, context_, [this] { writeSyncStamp(); });
  }
  if (!stampTimer_->isActive()) {
    stampTimer_->start(static_cast<int>(interval - lastStampWrite_.elapsed()));
  }
}

void SyncServer::writeSyncStamp() {
  lastStampWrite_.start();
  writeDevices();
  changed();
}

// --- any thread ---

void SyncServer::setListening(bool listening) {
  bool was = false;
  {
    std::lock_guard lock(lock_);
    // The old value is kept so that only a real transition notifies. changed() waits until the
    // lock is released, because an onChange handler may call getters that take the same
    // non-recursive mutex.
    was = listening_;
    listening_ = listening;
  }
  if (was != listening) {
    changed();
  }
}

void SyncServer::saveDevices() {
  // Every save runs on the sync thread and encodes the list as it stands then, so the
  // saves land in order and an older list never replaces a newer one.
  if (QThread::currentThread() == thread_) {
    writeDevices();
  } else {
    onSyncThread([this] { writeDevices(); });
  }
}

void SyncServer::changed() {
  std::weak_ptr<bool> alive = alive_;
  // The flag is tested when the notification runs, not when it is posted, so one still queued when
  // the server is destroyed does nothing.
  options_.mainQueue([this, alive] {
    if (auto a = alive.lock(); a && *a && onChange) {
      onChange();
    }
  });
}

void SyncServer::onSyncThread(std::function<void()> work) const {
  QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

std::string SyncServer::macName() const {
  std::string name =
      options_.macName ? options_.macName() : QSysInfo::machineHostName().toStdString();
  return name.empty() ? "Mac" : name;
}

void SyncServer::log(const std::string& line) const {
  if (options_.console) {
    options_.console(line);
  } else {
    qCWarning(oskavelSync).noquote() << QString::fromStdString(line);
  }
}

}  // namespace oskavel
