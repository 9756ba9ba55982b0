#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "ControllerRig.h"
#include "chair/keyserver/KeyServer.h"
#include "chair/keyserver/MacInfo.h"
#include "platform/NetworkThread.h"
#include "support/keyserver/KeyServerModel.h"

namespace oskavel {

// A controller rig whose controller fetches keys through the real key-server client
// from the local key server, on a clock the test can move on.
class ControllerKeyServerRig {
 public:
  using FetchKind = OskavelController::FetchState::Kind;

  explicit ControllerKeyServerRig(ChairEmulator::Config chair = ControllerRig::strongChair())
      : rig(std::make_unique<ControllerRig>(std::move(chair))) {
    rig->defaults.set("keyServerURL", server.url());
    macInfo = std::make_unique<MacInfo>(rig->defaults);
    network = std::make_unique<NetworkThread>();
    client = std::make_unique<KeyServer>(rig->defaults, *macInfo, *network);
  }
  ~ControllerKeyServerRig() {
    rig->destroy();  // the controller goes before the client it calls
  }

  // The chair the rig emulates, known to the key server.
  void registerChair() {
    auto keys = ControllerRig::chairKeys();
    model.add({ControllerRig::chairSerial(), *keys.k1(), *keys.k2()});
  }

  void start() {
    rig->start([this](OskavelControllerOptions& options) {
      options.keyServer = client.get();
      options.clock = [this] { return rig->now() + skipped.load(); };
    });
  }

  OskavelController& controller() { return *rig->controller; }
  OskavelController::FetchState fetch() { return controller().fetchState(); }
  // The controller's clock.
  double now() const { return rig->now() + skipped.load(); }
  bool waitForFetch(FetchKind kind, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return rig->waitUntil([&] { return fetch().kind == kind; }, limit);
  }
  // Moves the controller's clock on, as if that much time had passed.
  void skip(double seconds) { skipped = skipped.load() + seconds; }

  LocalKeyServer server;
  KeyServerModel model{server};
  std::unique_ptr<ControllerRig> rig;
  std::unique_ptr<MacInfo> macInfo;
  std::unique_ptr<NetworkThread> network;
  std::unique_ptr<KeyServer> client;
  std::atomic<double> skipped{0};
};

}  // namespace oskavel
