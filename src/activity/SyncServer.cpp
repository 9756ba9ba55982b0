#include "activity/SyncServer.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QMetaObject>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>

#include "activity/SessionLog.h"
#include "activity/SyncListener.h"
#include "activity/SyncWire.h"
#include "platform/DataFile.h"
#include "platform/ServiceAdvertiser.h"

namespace oskavel {

namespace {

const char* const notOpen =
    "Pairing isn't open. On the Mac, open Oskavel \u2192 Activity \u2192 Pair iPhone.";

std::string hex(const unsigned char* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

void randomBytes(unsigned char* bytes, size_t count) {
  if (RAND_bytes(bytes, static_cast<int>(count)) != 1) {
    throw std::runtime_error("the secure random source failed");
  }
}

// Six decimal digits, uniform over 000000 to 999999.
std::string makeCode() {
  constexpr uint64_t range = 1000000;
  constexpr uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % range);
  uint32_t value = 0;
  do {
    randomBytes(reinterpret_cast<unsigned char*>(&value), sizeof value);
  } while (value >= limit);
  char text[8];
  std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(value % range));
  return text;
}

std::string makeToken() {
  unsigned char bytes[32];
  randomBytes(bytes, sizeof bytes);
  return hex(bytes, sizeof bytes);
}

SyncMessage errorMessage(std::string text) {
  SyncMessage message("error");
  message.error = std::move(text);
  return message;
}

}  // namespace

SyncServer::SyncServer(SessionLog& log, SyncHub& hub, Options options)
    : log_(log), hub_(hub), options_(std::move(options)) {
  try {
    if (auto bytes = DataFile::read(options_.storeURL)) {
      if (auto devices = SyncWire::decode<std::vector<PairedDevice>>(*bytes)) {
        devices_ = std::move(*devices);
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

void SyncServer::openPairing() {
  const std::string code = makeCode();
  const Date expires = options_.clock() + pairingLifetime;
  {
    std::lock_guard lock(lock_);
    code_ = code;
    codeExpires_ = expires;
    attempts_ = 0;
  }
  changed();
}

void SyncServer::closePairing() {
  {
    std::lock_guard lock(lock_);
    code_.reset();
  }
  changed();
}

void SyncServer::forget(const std::string& deviceID) {
  {
    std::lock_guard lock(lock_);
    std::erase_if(devices_, [&](const PairedDevice& d) { return d.id == deviceID; });
  }
  saveDevices();
  onSyncThread([this, deviceID] {
    const auto bytes = SyncMessage("unpair").encoded();
    for (auto& [connection, client] : clients_) {
      if (client.deviceID == deviceID) {
        if (bytes && listener_) {
          listener_->send(connection, QByteArray::fromStdString(*bytes));
        }
        client.deviceID.reset();
      }
    }
  });
  changed();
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

std::string SyncServer::hash(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return hex(digest, size);
}

bool SyncServer::equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

// --- on the sync thread ---

void SyncServer::startListening() {
  if (!listener_) {
    listener_ = new SyncListener({options_.maxConnections, options_.maxMessageSize}, context_);
    listener_->onReady = [this](QWebSocket* connection) { clients_[connection] = Client{}; };
    listener_->onMessage = [this](QWebSocket* connection, const QByteArray& bytes) {
      if (clients_.count(connection) == 0 || bytes.isEmpty()) {
        return;
      }
      if (auto message = SyncMessage::decode(std::string_view(bytes.data(), bytes.size()))) {
        handle(*message, connection);
      } else {
        send(errorMessage("bad message"), connection);
      }
    };
    listener_->onGone = [this](QWebSocket* connection) {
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
  const int generation = ++generation_;
  if (!options_.advertiser) {
    setListening(true);  // reachable by address only
    return;
  }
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

void SyncServer::handle(const SyncMessage& message, QWebSocket* connection) {
  Client& client = clients_[connection];
  if (message.type == "hello") {
    if (message.token && message.deviceID) {
      authenticate(connection, *message.deviceID, *message.token);
    }
    SyncMessage reply("hello");
    reply.mac = macName();
    reply.install = options_.installID ? options_.installID() : std::string();
    reply.paired = clients_[connection].deviceID.has_value();
    reply.version = SyncWire::version;
    reply.estimator = hub_.estimatorID();
    reply.active = hub_.isActive();
    send(reply, connection);
  } else if (message.type == "pair") {
    handlePair(message, connection);
  } else if (message.type == "sync") {
    handleSync(message, connection);
  } else if (message.type == "unpair") {
    if (client.deviceID) {
      forget(*client.deviceID);
    }
  } else {
    send(errorMessage("unknown message " + message.type), connection);
  }
}

void SyncServer::handlePair(const SyncMessage& message, QWebSocket* connection) {
  if (!message.code || !message.deviceID) {
    send(errorMessage("missing code"), connection);
    return;
  }
  const Date now = options_.clock();
  enum class Outcome { notOpen, matched, mismatch };
  Outcome outcome = Outcome::notOpen;
  {
    std::lock_guard lock(lock_);
    if (!code_ || !(codeExpires_ > now)) {
      outcome = Outcome::notOpen;
    } else if (attempts_ <= 4 && equal(*message.code, *code_)) {
      outcome = Outcome::matched;
    } else {
      outcome = Outcome::mismatch;
      attempts_ += 1;
      if (attempts_ >= 5) {
        code_.reset();  // too many guesses: the user has to open pairing again
      }
    }
  }
  if (outcome == Outcome::notOpen) {
    send(errorMessage(notOpen), connection);
    return;
  }
  if (outcome == Outcome::mismatch) {
    changed();
    send(errorMessage("That code doesn't match."), connection);
    return;
  }
  const std::string token = makeToken();
  const std::string tokenHash = hash(token);
  {
    std::lock_guard lock(lock_);
    std::erase_if(devices_, [&](const PairedDevice& d) { return d.id == *message.deviceID; });
    devices_.push_back(
        PairedDevice{*message.deviceID, message.device.value_or("iPhone"), tokenHash, now, {}});
    code_.reset();
  }
  saveDevices();
  clients_[connection].deviceID = *message.deviceID;
  SyncMessage reply("paired");
  reply.token = token;
  reply.mac = macName();
  reply.install = options_.installID ? options_.installID() : std::string();
  send(reply, connection);
  changed();
}

void SyncServer::handleSync(const SyncMessage& message, QWebSocket* connection) {
  if (!clients_[connection].deviceID && message.token && message.deviceID) {
    authenticate(connection, *message.deviceID, *message.token);
  }
  const auto deviceID = clients_[connection].deviceID;
  if (!deviceID) {
    send(errorMessage("not paired"), connection);
    return;
  }
  if (message.stride) {
    hub_.setStride(*message.stride);
  }
  auto page = log_.changes(message.since.value_or(0), SyncWire::pageSize);
  SyncMessage reply("sessions");
  reply.seq = page.seq;
  reply.more = page.more;
  reply.sessions = std::move(page.sessions);
  send(reply, connection);
  const Date now = options_.clock();
  {
    std::lock_guard lock(lock_);
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [&](const PairedDevice& d) { return d.id == *deviceID; });
    if (it != devices_.end()) {
      it->lastSync = now;
    }
  }
  if (!page.more) {
    saveDevices();
    changed();
  }
}

void SyncServer::authenticate(QWebSocket* connection, const std::string& deviceID,
                              const std::string& token) {
  const std::string presented = hash(token);
  bool matched = false;
  {
    std::lock_guard lock(lock_);
    for (const auto& device : devices_) {
      // Every stored hash is compared, so the time taken does not tell which matched.
      if (device.id == deviceID && equal(device.tokenHash, presented)) {
        matched = true;
      }
    }
  }
  if (matched) {
    clients_[connection].deviceID = deviceID;
    changed();
  }
}

void SyncServer::send(const SyncMessage& message, QWebSocket* connection) {
  if (auto bytes = message.encoded(); bytes && listener_) {
    listener_->send(connection, QByteArray::fromStdString(*bytes));
  }
}

void SyncServer::notifyAuthenticated(const SyncMessage& message,
                                     const std::optional<std::string>& onlyDevice) {
  const auto bytes = message.encoded();
  if (!bytes || !listener_) {
    return;
  }
  const QByteArray text = QByteArray::fromStdString(*bytes);
  for (const auto& [connection, client] : clients_) {
    if (client.deviceID && (!onlyDevice || client.deviceID == onlyDevice)) {
      listener_->send(connection, text);
    }
  }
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
      std::error_code error;
      if (std::filesystem::exists(options_.storeURL, error) &&
          !DataFile::moveAside(options_.storeURL)) {
        return;  // never write over pairings we could not read
      }
      setDevicesAsideFirst_ = false;
    }
    DataFile::writeAtomically(options_.storeURL, *bytes, 0600);
  } catch (const std::exception&) {
    // The list stays in memory; the next save tries again.
  }
}

// --- any thread ---

void SyncServer::setListening(bool listening) {
  bool was = false;
  {
    std::lock_guard lock(lock_);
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
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace oskavel
