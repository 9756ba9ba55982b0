/*
 * Answers the phones' messages and keeps the list of paired devices. A message enters at receive()
 * and handle() passes it on by type: "pair" trades the shown code for a token, while "hello" and
 * "sync" can present that token to tie the connection to a device. In this code lock_ guards the
 * code, its expiry, the attempt count and devices_. clients_ is used without it, and forget()
 * reaches it through onSyncThread, so the message handlers count on running on that thread.
 */
#include <QWebSocket>
#include <algorithm>
#include <cstdio>

#include "activity/SessionLog.h"
#include "activity/SyncListener.h"
#include "activity/SyncServer.h"
#include "activity/SyncWire.h"
#include "base/ConstantTime.h"
#include "base/Hex.h"
#include "base/RandomBytes.h"
#include "base/Sha256.h"

// Pairing with the six-digit code, tokens and their hashes, and the answers to the
// phones' messages, as the sync protocol defines them.
namespace oskavel {

namespace {

const char* const notOpen =
    "Pairing isn't open. On the Mac, open Oskavel \u2192 Activity \u2192 Pair iPhone.";

// Six decimal digits, uniform over 000000 to 999999.
std::string makeCode() {
  constexpr uint64_t range = 1000000;
  // The largest multiple of the range that fits in 32 bits: 2^32 % 1000000 is 967296, so the limit
  // is 4294000000. Values from there up are drawn again; a plain remainder would favour the codes
  // 000000 to 967295.
  constexpr uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % range);
  uint32_t value = 0;
  do {
    RandomBytes::fill({reinterpret_cast<uint8_t*>(&value), sizeof value});
  } while (value >= limit);
  char text[8];
  // Zeros are kept in front, since the code is compared as text: a remainder of 42 becomes
  // "000042".
  std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(value % range));
  return text;
}

std::string makeToken() {
  return Hex::string(RandomBytes::make(32));
}

SyncMessage errorMessage(std::string text) {
  SyncMessage message("error");
  message.error = std::move(text);
  return message;
}

}  // namespace

void SyncServer::openPairing() {
  const std::string code = makeCode();
  const Date expires = options_.clock() + pairingLifetime;
  {
    std::lock_guard lock(lock_);
    // A new code replaces an open one and starts with a full set of attempts. The three fields
    // change under one lock, so handlePair() can't see a new code with an old expiry.
    code_ = code;
    codeExpires_ = expires;
    attempts_ = 0;
  }
  changed();
}

void SyncServer::closePairing() {
  {
    std::lock_guard lock(lock_);
    // Without a code handlePair() answers that pairing isn't open, and it doesn't look at the
    // expiry or the attempts, so those can stay.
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
  // The ID is captured by copy: handle() passes a reference into the client's own deviceID, which
  // the loop below resets.
  onSyncThread([this, deviceID] {
    const auto bytes = SyncMessage("unpair").encoded();
    for (auto& [connection, client] : clients_) {
      if (client.deviceID == deviceID) {
        if (bytes && listener_) {
          listener_->send(connection, QByteArray::fromStdString(*bytes));
        }
        // The connection stays open but counts as unpaired. The stored hash is already gone, so
        // presenting the old token again doesn't bring the pairing back.
        client.deviceID.reset();
      }
    }
  });
  changed();
}

std::string SyncServer::hash(std::string_view text) {
  return Hex::string(Sha256::digest(text));
}

bool SyncServer::equal(std::string_view a, std::string_view b) {
  return equalInConstantTime(a, b);
}

void SyncServer::receive(QWebSocket* connection, const QByteArray& bytes) {
  if (clients_.count(connection) == 0 || bytes.isEmpty()) {
    return;  // not ready yet, or an empty message: no answer
  }
  if (auto message = SyncMessage::decode(std::string_view(bytes.data(), bytes.size()))) {
    handle(*message, connection);
  } else {
    send(errorMessage("bad message"), connection);
  }
}

void SyncServer::handle(const SyncMessage& message, QWebSocket* connection) {
  Client& client = clients_[connection];
  if (message.type == "hello") {
    if (message.token && message.deviceID) {
      // Comes before the reply is built, so that "paired" tells the result. A wrong token gets no
      // error here, only paired = false on a connection that wasn't paired before.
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
    // A code is already closed at the very moment it expires, not just after it.
    if (!code_ || !(codeExpires_ > now)) {
      outcome = Outcome::notOpen;
    } else if (attempts_ <= 4 && equal(*message.code, *code_)) {
      outcome = Outcome::matched;
    } else {
      outcome = Outcome::mismatch;
      // Only wrong guesses count. The fifth one still gets the "doesn't match" answer but removes
      // the code, so a sixth is told that pairing isn't open.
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
  // Only the hash goes into devices_; the token itself leaves once, in the reply below, and can't
  // be read back from the list.
  const std::string tokenHash = hash(token);
  {
    std::lock_guard lock(lock_);
    // A phone that pairs again replaces its old entry, so there is one per ID and its earlier
    // token stops matching.
    std::erase_if(devices_, [&](const PairedDevice& d) { return d.id == *message.deviceID; });
    devices_.push_back(PairedDevice{*message.deviceID,
                                    PairedDevice::cleanName(message.device.value_or("")),
                                    tokenHash,
                                    now,
                                    {}});
    // A code pairs one phone; the next needs a new openPairing().
    code_.reset();
  }
  saveDevices();
  clients_[connection].deviceID = *message.deviceID;
  listener_->markAuthenticated(connection);
  SyncMessage reply("paired");
  reply.token = token;
  reply.mac = macName();
  reply.install = options_.installID ? options_.installID() : std::string();
  send(reply, connection);
  changed();
}

void SyncServer::handleSync(const SyncMessage& message, QWebSocket* connection) {
  // A phone may skip "hello" and send its token with the first sync. Once the connection has a
  // device, the token isn't checked again.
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
  // A phone that names no position starts from 0. When "more" is set there are further changes to
  // ask for.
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
    // forget() may have removed the device since the connection was checked, so a missing entry is
    // passed over.
    if (it != devices_.end()) {
      it->lastSync = now;
    }
  }
  // A sync over several pages updates lastSync on each page but saves it only with the last one.
  if (!page.more) {
    saveSyncStamp();
  }
}

void SyncServer::authenticate(QWebSocket* connection, const std::string& deviceID,
                              const std::string& token) {
  // The presented token is hashed first because devices_ holds nothing but hashes. On a mismatch
  // the connection keeps the state it had, and callers learn the result from its deviceID.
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
    listener_->markAuthenticated(connection);
    changed();
  }
}

void SyncServer::send(const SyncMessage& message, QWebSocket* connection) {
  // A message that can't be encoded is dropped without a word to the caller.
  if (auto bytes = message.encoded(); bytes && listener_) {
    listener_->send(connection, QByteArray::fromStdString(*bytes));
  }
}

void SyncServer::notifyAuthenticated(const SyncMessage& message,
                                     const std::optional<std::string>& onlyDevice) {
  // Encoded once for all receivers. Without onlyDevice it goes to every paired connection; with
  // it, to each connection of that device.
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

}  // namespace oskavel
