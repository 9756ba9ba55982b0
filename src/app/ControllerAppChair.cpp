#include "app/ControllerAppChair.h"

#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/link/PeriodicDeadline.h"
#include "engine/core/Engine.h"

namespace oskavel {

namespace {

MenuSnapshot::Status statusKind(OskavelController::Status::Kind kind) {
  using Kind = OskavelController::Status::Kind;
  switch (kind) {
    case Kind::waiting:
      return MenuSnapshot::Status::waiting;
    case Kind::needsKeys:
      return MenuSnapshot::Status::needsKeys;
    case Kind::wrongKeys:
      return MenuSnapshot::Status::wrongKeys;
    case Kind::fetchingKeys:
      return MenuSnapshot::Status::fetchingKeys;
    case Kind::running:
      return MenuSnapshot::Status::running;
    case Kind::searching:
      return MenuSnapshot::Status::searching;
  }
  return MenuSnapshot::Status::searching;
}

// The controller's own default clock, kept here as well.
OskavelControllerOptions withClock(OskavelControllerOptions options) {
  if (!options.clock) {
    options.clock = monotonicSeconds;
  }
  return options;
}

}  // namespace

ControllerAppChair::ControllerAppChair(Engine& engine, Defaults& defaults,
                                       const std::filesystem::path& dataDirectory)
    : ControllerAppChair(engine, defaults, dataDirectory, OskavelControllerOptions{}) {}

ControllerAppChair::ControllerAppChair(Engine& engine, Defaults& defaults,
                                       const std::filesystem::path& dataDirectory,
                                       const OskavelControllerOptions& options)
    : clock_(withClock(options).clock),
      wifiPort_(options.udpPort),
      keyStore_(std::make_unique<KeyStore>(dataDirectory)),
      controller_(
          std::make_unique<OskavelController>(engine, *keyStore_, defaults, withClock(options))) {}

ControllerAppChair::~ControllerAppChair() {
  // The controller joins its threads before the key store it reads goes.
  controller_.reset();
}

void ControllerAppChair::start() {
  controller_->start();
}

void ControllerAppChair::stop() {
  controller_->stop();
}

void ControllerAppChair::withEngine(const std::function<void(Engine&)>& body) {
  controller_->withEngine(body);
}

ChairSnapshot ControllerAppChair::snapshot() {
  ChairSnapshot s;
  const auto status = controller_->status();
  s.status = statusKind(status.kind);
  s.label = controller_->label(status.serial);
  s.isDemo = controller_->isDemoMode();
  s.onWifi = controller_->isOnWifi();
  s.gameClients = controller_->gameClients();
  s.gamesPlaying = controller_->gamesPlaying();
  s.demoActivity = controller_->demoActivity();
  s.wifiBusy = controller_->wifiSetupState().isBusy();
  s.keyFetchMessage = controller_->keyFetchMessage();
  return s;
}

void ControllerAppChair::retryKeyFetch() {
  controller_->retryKeyFetch();
}

void ControllerAppChair::setOnChange(std::function<void()> onChange) {
  controller_->onChange = std::move(onChange);
}

void ControllerAppChair::setStrideLength(double meters) {
  controller_->setStrideLength(meters);
}

void ControllerAppChair::setTravelScale(double scale) {
  controller_->setTravelScale(scale);
}

void ControllerAppChair::setOnCalibrated(std::function<void(double, double)> onCalibrated) {
  controller_->onCalibrated = std::move(onCalibrated);
}

UsageFigures ControllerAppChair::takeUsage() {
  const auto usage = controller_->takeUsage();
  return {usage.live, usage.moving, usage.game, usage.steps, usage.meters, usage.serial};
}

std::string ControllerAppChair::stepEstimatorID() {
  return controller_->stepEstimator().id();
}

MenuSnapshot::Status ControllerAppChair::status() {
  return statusKind(controller_->status().kind);
}

std::vector<SavedChair> ControllerAppChair::savedChairs() {
  return controller_->savedChairs();
}

std::string ControllerAppChair::label(const std::optional<std::string>& serial) {
  return controller_->label(serial);
}

std::optional<std::string> ControllerAppChair::firmwareVersion() {
  return controller_->firmwareVersion();
}

void ControllerAppChair::refreshFirmwareVersion() {
  controller_->refreshFirmwareVersion();
}

void ControllerAppChair::renameChair(const std::string& serial,
                                     const std::optional<std::string>& name) {
  controller_->renameChair(serial, name);
}

void ControllerAppChair::forgetChair(const std::string& serial) {
  controller_->forgetChair(serial);
}

KeyImportResult ControllerAppChair::importKeys(const KeyStore::Parsed& parsed, bool listed) {
  return controller_->importKeys(parsed, listed);
}

WifiSetupState ControllerAppChair::wifiSetupState() {
  return controller_->wifiSetupState();
}

bool ControllerAppChair::isOnWifi() {
  return controller_->isOnWifi();
}

bool ControllerAppChair::canSetUpWifi() {
  return controller_->canSetUpWifi();
}

std::optional<WifiChairStatus> ControllerAppChair::wifiChairStatus() {
  return controller_->wifiChairStatus();
}

std::optional<std::pair<std::string, double>> ControllerAppChair::wifiLastSeen() {
  return controller_->wifiLastSeen();
}

std::optional<std::string> ControllerAppChair::wifiSenderAddress() {
  return controller_->wifiSenderAddress();
}

std::string ControllerAppChair::wifiTranscript() {
  return controller_->wifiTranscript();
}

void ControllerAppChair::setUpWifi(const WifiPlan& plan) {
  controller_->setUpWifi(plan);
}

void ControllerAppChair::checkWifi() {
  controller_->checkWifi();
}

void ControllerAppChair::turnOffWifi() {
  controller_->turnOffWifi();
}

}  // namespace oskavel
