#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/StatusMenu.h"
#include "chair/controller/EngineWatch.h"
#include "usage/UsageSource.h"

namespace oskavel {

class Engine;
class SettingsChair;

// The chair's state as the status menu and the icon read it. Each field comes from
// its own locked read of the controller.
struct ChairSnapshot {
  MenuSnapshot::Status status = MenuSnapshot::Status::searching;
  std::string label = "Oskavel";  // the stored name of the status's chair, else "Oskavel"
  bool isDemo = false;
  bool onWifi = false;
  int gameClients = 0;
  int gamesPlaying = 0;
  std::optional<std::string> demoActivity;
  bool wifiBusy = false;
  std::optional<std::string> keyFetchMessage;
  bool canRetryKeyFetch = true;  // the controller can start a new key fetch
  bool operator==(const ChairSnapshot&) const = default;
};

// The device controller as the application delegate uses it: its life, the one way to
// the engine, its state, and the usage it gathers. The application wires it to the
// real controller; tests give a fake.
class AppChair : public UsageSource {
 public:
  ~AppChair() override = default;

  virtual void start() = 0;
  // Ends the controller's loops; no key stays held afterwards.
  virtual void stop() = 0;
  // Runs `body` with the engine under the controller's lock.
  virtual void withEngine(const std::function<void(Engine&)>& body) = 0;
  // Sets (or with none drops) the owner's one watch of the engine (EngineWatch).
  virtual void watchEngine(const void* owner, std::optional<EngineWatch> watch) = 0;
  virtual ChairSnapshot snapshot() = 0;
  virtual void retryKeyFetch() = 0;
  // Called from any thread after every change of the chair's state; set before start.
  virtual void setOnChange(std::function<void()> onChange) = 0;
  // The user's step scaling for the step estimator.
  virtual void setStrideLength(double meters) = 0;
  virtual void setTravelScale(double scale) = 0;
  // Called on the main thread when a calibration walk ends: raw metres, seconds.
  virtual void setOnCalibrated(std::function<void(double, double)> onCalibrated) = 0;
  // The saved chairs, the keys and the chair's Wi-Fi, for the Settings window.
  virtual SettingsChair& settingsChair() = 0;
};

}  // namespace oskavel
