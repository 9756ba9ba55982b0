/*
 * Gives the sync server tests a running server on a free local port, clients to talk to it and
 * control over its surroundings. A test calls startServer first, which waits until the port is
 * known, then connect, and pair where it needs a token. State the server's callbacks may touch is
 * atomic or behind a mutex.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "activity/SessionLog.h"
#include "activity/SyncServer.h"
#include "support/activity/SyncTestClient.h"
#include "support/common/TempDir.h"
#include "support/platform/RecordingAdvertiser.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {

// A sync server on 127.0.0.1 with a recording advertiser, a fake hub and a clock the
// test moves, and phones of the test's own.
inline const char* const notOpen =
    "Pairing isn't open. On the Mac, open Oskavel \u2192 Activity \u2192 Pair iPhone.";

// The lock and the atomic let the server call in from another thread; a test that reads strides
// while the server runs should hold the mutex.
class FakeHub : public SyncHub {
 public:
  std::string estimatorID() const override { return "leg-travel/3"; }
  bool isActive() const override { return active; }
  void setStride(double meters) override {
    std::lock_guard lock(mutex);
    strides.push_back(meters);
  }
  std::atomic<bool> active{true};
  std::mutex mutex;
  std::vector<double> strides;
};

inline SyncMessage message(std::string type) {
  return SyncMessage(std::move(type));
}

inline SyncMessage pairWith(const std::string& code, const std::string& deviceID = "phone-1") {
  SyncMessage m("pair");
  m.code = code;
  m.deviceID = deviceID;
  m.device = "Anna's phone";
  return m;
}

// Returns a well-formed code that surely differs from the given one: "482913" gives "000000", and
// "000000" gives "000001".
inline std::string wrong(const std::string& code) {
  return code == "000000" ? "000001" : "000000";
}

class SyncServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The server goes first, while the log and hub it refers to still exist; then events it left
    // queued are run.
    server.reset();
    processPendingEvents();
  }

  void startServer(bool establish = true,
                   const std::function<void(SyncServer::Options&)>& adjust = {}) {
    advertiser = std::make_shared<RecordingAdvertiser>(establish);
    SyncServer::Options options;
    options.storeURL = store;
    options.advertiser = advertiser;
    options.macName = [] { return std::string("desk"); };
    options.installID = [] { return std::string("install-1"); };
    // Time stands still until a test moves clockOffset: an offset of 90 makes it 1700000090.
    options.clock = [this] { return Date{1.7e9 + clockOffset.load()}; };
    options.console = [this](const std::string& line) {
      std::lock_guard lock(consoleMutex);
      console.push_back(line);
    };
    options.address = QHostAddress::LocalHost;
    options.restartDelayMs = 50;
    // Runs after the defaults are set and before the server is built, so a test can override any
    // option.
    if (adjust) {
      adjust(options);
    }
    server = std::make_unique<SyncServer>(log, hub, options);
    server->onChange = [this] { changes += 1; };
    server->start();
    // A failure here returns only from startServer, not from the calling test, and port stays 0.
    ASSERT_TRUE(spinUntil([this] { return server->port() != 0; }));
    port = server->port();
  }

  std::unique_ptr<SyncTestClient> connect() {
    auto client = std::make_unique<SyncTestClient>();
    EXPECT_TRUE(client->connectTo(port));
    return client;
  }

  // Pairs a phone and returns its token.
  std::string pair(SyncTestClient& client, const std::string& deviceID = "phone-1") {
    // Pairing has to be open before the code is read, as value() needs one to be there.
    server->openPairing();
    auto reply = client.ask(pairWith(server->pairingCode().value().code, deviceID));
    EXPECT_TRUE(reply && reply->type == "paired");
    return reply && reply->token ? *reply->token : std::string();
  }

  std::vector<std::string> consoleLines() {
    std::lock_guard lock(consoleMutex);
    return console;
  }

  // Must precede store, whose initial value is built from this directory's path.
  TempDir dir;
  std::filesystem::path store = dir.path() / "paired.json";
  SessionLog log{std::nullopt};
  FakeHub hub;
  std::shared_ptr<RecordingAdvertiser> advertiser;
  std::atomic<double> clockOffset{0};
  std::mutex consoleMutex;
  std::vector<std::string> console;
  std::unique_ptr<SyncServer> server;
  int changes = 0;
  uint16_t port = 0;
};

}  // namespace oskavel
