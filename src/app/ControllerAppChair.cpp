#include "app/ControllerAppChair.h"

#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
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

}  // namespace

ControllerAppChair::ControllerAppChair(Engine& engine, Defaults& defaults,
                                       const std::filesystem::path& dataDirectory)
    : ControllerAppChair(engine, defaults, dataDirectory, OskavelControllerOptions{}) {}

ControllerAppChair::ControllerAppChair(Engine& engine, Defaults& defaults,
                                       const std::filesystem::path& dataDirectory,
                                       const OskavelControllerOptions& options)
    : keyStore_(std::make_unique<KeyStore>(dataDirectory)),
      controller_(std::make_unique<OskavelController>(engine, *keyStore_, defaults, options)) {}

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

void ControllerAppChair::watchEngine(const void* owner, std::optional<EngineWatch> watch) {
  controller_->watchEngine(owner, std::move(watch));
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

SettingsChair& ControllerAppChair::settingsChair() {
  return *controller_;
}

}  // namespace oskavel
