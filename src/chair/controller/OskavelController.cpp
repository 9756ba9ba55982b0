#include "chair/controller/OskavelController.h"

#include <pthread.h>

#include "chair/keys/KeyStore.h"
#include "chair/link/PeriodicDeadline.h"
#include "chair/link/SerialPort.h"
#include "engine/core/Engine.h"
#include "engine/gamebridge/GameBridge.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "settings/Preferences.h"

namespace oskavel {

OskavelController::OskavelController(Engine& engine, KeyStore& keyStore, Defaults& defaults,
                                     OskavelControllerOptions options)
    : engine_(engine),
      keyStore_(keyStore),
      defaults_(defaults),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : std::function<double()>(monotonicSeconds)),
      demo_(options_.demo),
      random_(options_.random ? *options_.random : RandomSource::system()),
      stepEstimator_(StepEstimators::current()),
      lastFrame_(distantPast),
      identify_(random_),
      wifi_({}, random_),
      stepClock_(clock_()),
      gameBridge_(std::make_unique<GameBridge>(options_.gameBridgePort)) {
  // The store's files are written after the lock is released, never under it.
  keyStore_.deferWrites();
  if (!options_.mainQueue) {
    // Without a Qt application the work runs at once.
    options_.mainQueue = qtMainQueue(WithoutApplication::runAtOnce);
  }
}

OskavelController::~OskavelController() {
  // No key-server reply reaches the controller from here on.
  replyGate_->close();
  stop();
  // A controller that was never started has no threads to join.
  if (reader_.joinable()) {
    reader_.join();
  }
  if (output_.joinable()) {
    output_.join();
  }
  // Both threads have ended by now, so neither can still be using the bridge as it goes.
  gameBridge_.reset();
  alive_.reset();
}

void OskavelController::start() {
  gameBridge_->onRecenter = [this] {
    std::lock_guard hold(lock_);
    engine_.recenter();
  };
  gameBridge_->onClientsChanged = [this](int) {
    outputWake_.raise();  // a parked output loop has a game to feed, or none any more
    notifyChange();
  };
  gameBridge_->start();
  // Named before start returns, so that nobody ever sees them unnamed.
  reader_ = std::thread([this] {
    if (demo_) {
      demoLoop();
    } else {
      readLoop();
    }
  });
  ::pthread_setname_np(reader_.native_handle(), "oskavel-reader");
  output_ = std::thread([this] { tickLoop(); });
  ::pthread_setname_np(output_.native_handle(), "oskavel-output");
}

void OskavelController::stop() {
  running_ = false;
  // A pass that holds the engine now ends before this returns; every later one
  // sees the flag and presses nothing.
  { std::lock_guard hold(lock_); }
  wake_.raise();
  outputWake_.raise();
  gameBridge_->stop();
}

void OskavelController::notifyChange() {
  if (onChange) {
    onChange();
  }
}

void OskavelController::withEngine(const std::function<void(Engine&)>& body) {
  // The lock is held for the whole of body, so body must not call back into anything that takes
  // it, such as status().
  std::lock_guard hold(lock_);
  body(engine_);
}

OskavelController::Status OskavelController::status() {
  std::lock_guard hold(lock_);
  if (!portPath_) {
    return Status::searching();
  }
  // Flowing frames outrank key trouble. With the last frame at 50.0 the chair is running at 50.9
  // and no longer at 51.0.
  if (framesFlowing()) {
    return Status::running(serial_, format_);
  }
  if (keyTrouble_.shown()) {
    if (keyFetch_.underWay()) {
      return Status::fetchingKeys(serial_);
    }
    // When both kinds of trouble show, wrong keys win. A failed fetch isn't under way, so it lands
    // here too.
    return keyTrouble_.wrongKeys() ? Status::wrongKeys(serial_) : Status::needsKeys(serial_);
  }
  return Status::waiting(*portPath_);
}

std::optional<std::string> OskavelController::connectedSerial() {
  std::lock_guard hold(lock_);
  return serial_;
}

std::optional<std::string> OskavelController::demoActivity() {
  if (!demo_) {
    return std::nullopt;
  }
  std::lock_guard hold(lock_);
  return demoStep_;
}

int OskavelController::gameClients() const {
  // Asked of the bridge without lock_, so the count may be of a slightly different moment than
  // status().
  return gameBridge_->clientCount();
}
int OskavelController::gamesPlaying() const {
  return gameBridge_->playingCount();
}
uint16_t OskavelController::gameBridgePort() const {
  return gameBridge_->listeningPort();
}

bool OskavelController::wifiDisabled() const {
  return Preferences::wifiOff.read(defaults_);
}

std::vector<std::string> OskavelController::serialCandidates() const {
  // A given function has the last word: an empty list from it means no candidates, not a fall back
  // to SerialPort.
  return options_.serialCandidates ? options_.serialCandidates() : SerialPort::candidates();
}

}  // namespace oskavel
