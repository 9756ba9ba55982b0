#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "activity/PairedDevice.h"
#include "activity/PhonePairing.h"
#include "activity/SyncHub.h"
#include "activity/SyncListener.h"
#include "activity/SyncMessage.h"
#include "base/Date.h"
#include "platform/MainQueue.h"

class QByteArray;
class QObject;
class QThread;
class QTimer;
class QWebSocket;

namespace oskavel {

class ServiceAdvertiser;
class SessionLog;

// Speaks the phone sync protocol: advertises "_oskavel._tcp", accepts WebSocket
// connections from phones on the local network, pairs them with a six-digit code, keeps
// them in "paired.json" (token hashes only) and answers "sync" from the session log.
// Network work runs on its own thread, "oskavel.sync"; the public operations may be
// called from the main thread.
class SyncServer final : public SyncAnnouncer, public PhonePairing {
 public:
  static constexpr double pairingLifetime = 300;  // seconds

  struct Options {
    std::filesystem::path storeURL;  // "paired.json"
    // None: not advertised, and listening as soon as the port is open.
    std::shared_ptr<ServiceAdvertiser> advertiser;
    // Both called on the sync thread: the computer's name ("Mac" when empty; the host
    // name when not given) and the install identifier.
    std::function<std::string()> macName;
    std::function<std::string()> installID;
    std::function<Date()> clock = [] { return Date::now(); };
    MainQueue mainQueue = qtMainQueue(WithoutApplication::drop);
    std::function<void(const std::string&)> console;  // log lines; default oskavel.sync
    QHostAddress address = QHostAddress::Any;
    uint16_t port = 0;            // 0: a port chosen by the system
    SyncListener::Limits limits;  // connections, message size, timeouts, unread bytes
    int restartDelayMs = 10000;
    // The last-sync stamps of phones syncing in a loop reach "paired.json" at most this
    // often (and when the server stops); pairing and forgetting are written at once.
    int stampSaveIntervalMs = 5000;
  };

  SyncServer(SessionLog& log, SyncHub& hub, Options options);
  // Stops listening and ends the sync thread.
  ~SyncServer() override;
  SyncServer(const SyncServer&) = delete;
  SyncServer& operator=(const SyncServer&) = delete;

  // Runs on the main queue after each change; set on the main thread.
  std::function<void()> onChange;

  std::vector<PairedDevice> devices() const override;
  // Listening and advertised.
  bool isListening() const override;
  std::optional<OpenCode> pairingCode() const override;
  // Waits for the sync thread; never call it from there.
  std::set<std::string> connectedDeviceIDs() const override;
  // The TCP port listened on, 0 while not listening (waits for the sync thread).
  uint16_t port() const;

  void openPairing() override;
  void closePairing() override;
  void forget(const std::string& deviceID) override;

  void start() override;
  void stop() override;
  void announce(int64_t seq) override;
  void announceState(bool active) override;

  // SHA-256 of the text's UTF-8 bytes as 64 lower-case hex digits.
  static std::string hash(std::string_view text);
  // Equal texts, comparing every byte whatever the first difference (lengths may show).
  static bool equal(std::string_view a, std::string_view b);

 private:
  struct Client {
    std::optional<std::string> deviceID;
  };

  // All of these run on the sync thread.
  void startListening();
  void restartLater();
  void advertised(bool established, const std::string& error);
  void receive(QWebSocket* connection, const QByteArray& bytes);
  void handle(const SyncMessage& message, QWebSocket* connection);
  void handlePair(const SyncMessage& message, QWebSocket* connection);
  void handleSync(const SyncMessage& message, QWebSocket* connection);
  void authenticate(QWebSocket* connection, const std::string& deviceID, const std::string& token);
  void send(const SyncMessage& message, QWebSocket* connection);
  void notifyAuthenticated(const SyncMessage& message,
                           const std::optional<std::string>& onlyDevice = std::nullopt);
  void teardown();
  void writeDevices();
  void saveSyncStamp();
  void writeSyncStamp();

  void setListening(bool listening);
  void saveDevices();
  void changed();
  void onSyncThread(std::function<void()> work) const;
  std::string macName() const;
  void log(const std::string& line) const;

  SessionLog& log_;
  SyncHub& hub_;
  Options options_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QThread* thread_ = nullptr;
  QObject* context_ = nullptr;  // lives on the sync thread; work is posted to it
  // Sync thread only.
  SyncListener* listener_ = nullptr;
  std::map<QWebSocket*, Client> clients_;
  bool tcpListening_ = false;
  QTimer* stampTimer_ = nullptr;  // a coalesced stamp write waits
  QElapsedTimer lastStampWrite_;  // invalid until the first
  bool setDevicesAsideFirst_ = false;
  int generation_ = 0;  // ends stale restarts and advertiser reports

  mutable std::mutex lock_;  // guards the fields below
  std::vector<PairedDevice> devices_;
  std::optional<std::string> code_;
  Date codeExpires_ = Date::distantPast();
  int attempts_ = 0;
  bool listening_ = false;
};

}  // namespace oskavel
