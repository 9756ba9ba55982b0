#pragma once

#include <filesystem>
#include <memory>

#include "app/AppChair.h"

namespace oskavel {

class Defaults;
class Engine;
class KeyStore;
class OskavelController;
struct OskavelControllerOptions;

// The device controller and its key store, as the application delegate sees them; the
// Settings window uses the controller itself.
class ControllerAppChair final : public AppChair {
 public:
  // The key store is made on `dataDirectory` and handed to the controller.
  ControllerAppChair(Engine& engine, Defaults& defaults,
                     const std::filesystem::path& dataDirectory);
  ControllerAppChair(Engine& engine, Defaults& defaults, const std::filesystem::path& dataDirectory,
                     const OskavelControllerOptions& options);
  ~ControllerAppChair() override;

  void start() override;
  void stop() override;
  void withEngine(const std::function<void(Engine&)>& body) override;
  void watchEngine(const void* owner, std::optional<EngineWatch> watch) override;
  ChairSnapshot snapshot() override;
  void retryKeyFetch() override;
  void setOnChange(std::function<void()> onChange) override;
  void setStrideLength(double meters) override;
  void setTravelScale(double scale) override;
  void setOnCalibrated(std::function<void(double, double)> onCalibrated) override;
  UsageFigures takeUsage() override;
  std::string stepEstimatorID() override;
  SettingsChair& settingsChair() override;

  OskavelController& controller() { return *controller_; }

 private:
  std::unique_ptr<KeyStore> keyStore_;
  std::unique_ptr<OskavelController> controller_;
};

}  // namespace oskavel
