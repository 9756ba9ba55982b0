#pragma once

#include <filesystem>
#include <memory>

#include "app/AppChair.h"
#include "app/SettingsChair.h"

namespace oskavel {

class Defaults;
class Engine;
class KeyStore;
class OskavelController;
struct OskavelControllerOptions;

// The device controller and its key store, as the application delegate and the Settings
// window see them.
class ControllerAppChair final : public AppChair, public SettingsChair {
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
  ChairSnapshot snapshot() override;
  void retryKeyFetch() override;
  void setOnChange(std::function<void()> onChange) override;
  void setStrideLength(double meters) override;
  void setTravelScale(double scale) override;
  void setOnCalibrated(std::function<void(double, double)> onCalibrated) override;
  UsageFigures takeUsage() override;
  std::string stepEstimatorID() override;
  SettingsChair& settingsChair() override { return *this; }

  MenuSnapshot::Status status() override;
  std::vector<SavedChair> savedChairs() override;
  std::string label(const std::optional<std::string>& serial) override;
  std::optional<std::string> firmwareVersion() override;
  void refreshFirmwareVersion() override;
  void renameChair(const std::string& serial, const std::optional<std::string>& name) override;
  void forgetChair(const std::string& serial) override;
  KeyImportResult importKeys(const KeyStore::Parsed& parsed, bool listed) override;
  WifiSetupState wifiSetupState() override;
  bool isOnWifi() override;
  bool canSetUpWifi() override;
  std::optional<WifiChairStatus> wifiChairStatus() override;
  std::optional<std::pair<std::string, double>> wifiLastSeen() override;
  std::optional<std::string> wifiSenderAddress() override;
  std::string wifiTranscript() override;
  void setUpWifi(const WifiPlan& plan) override;
  void checkWifi() override;
  void turnOffWifi() override;
  uint16_t wifiPort() override { return wifiPort_; }
  double now() override { return clock_(); }

  OskavelController& controller() { return *controller_; }

 private:
  // The controller's clock, kept to tell the age of what it reports.
  std::function<double()> clock_;
  uint16_t wifiPort_;
  std::unique_ptr<KeyStore> keyStore_;
  std::unique_ptr<OskavelController> controller_;
};

}  // namespace oskavel
