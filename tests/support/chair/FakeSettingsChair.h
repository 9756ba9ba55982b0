#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "chair/controller/SettingsChair.h"

namespace oskavel::test {

// The saved chairs, the keys and the chair's Wi-Fi as the test sets them; every
// action is noted in `calls`.
class FakeSettingsChair : public SettingsChair {
 public:
  ChairStatus status() override {
    ChairStatus status;
    status.kind = chairStatus;
    return status;
  }
  std::vector<SavedChair> savedChairs() override { return chairs; }
  std::string label(const std::optional<std::string>& serial) override {
    if (serial) {
      for (const auto& chair : chairs) {
        if (chair.serial == *serial) {
          return chair.label;
        }
      }
    }
    return "Oskavel";
  }
  std::optional<std::string> firmwareVersion() override { return firmware; }
  void refreshFirmwareVersion() override { calls.push_back("refreshFirmwareVersion"); }
  void renameChair(const std::string& serial, const std::optional<std::string>& name) override {
    calls.push_back("rename " + serial + " to " + name.value_or("(none)"));
    if (renameError) {
      throw std::runtime_error(*renameError);
    }
  }
  void forgetChair(const std::string& serial) override {
    calls.push_back("forget " + serial);
    if (forgetError) {
      throw std::runtime_error(*forgetError);
    }
  }
  KeyImportResult importKeys(const KeyStore::Parsed& parsed, bool listed) override {
    calls.push_back("import " + parsed.serial.value_or("(none)") + (listed ? " listed" : ""));
    return importResult;
  }
  std::vector<KeyImportResult> importKeys(const std::vector<KeyStore::Parsed>& pairs,
                                          bool listed) override {
    std::vector<KeyImportResult> results;
    for (const auto& parsed : pairs) {
      results.push_back(importKeys(parsed, listed));
    }
    return results;
  }
  WifiSetupState wifiSetupState() override { return wifiState; }
  bool isOnWifi() override { return onWifi; }
  bool canSetUpWifi() override { return canSetUp; }
  std::optional<WifiChairStatus> wifiChairStatus() override { return wifiChair; }
  std::optional<std::pair<std::string, double>> wifiLastSeen() override { return lastSeen; }
  std::optional<std::string> wifiSenderAddress() override { return sender; }
  std::string wifiTranscript() override { return transcript; }
  void setUpWifi(const WifiPlan& plan) override {
    calls.push_back("setUpWifi");
    plans.push_back(plan);
    wifiState = WifiSetupState::running();
  }
  void checkWifi() override {
    calls.push_back("checkWifi");
    wifiState = WifiSetupState::checking();
  }
  void turnOffWifi() override {
    calls.push_back("turnOffWifi");
    wifiState = WifiSetupState::turningOff();
  }
  uint16_t wifiPort() const override { return 3000; }
  double now() const override { return clock; }

  ChairStatus::Kind chairStatus = ChairStatus::Kind::searching;
  std::vector<SavedChair> chairs;
  std::optional<std::string> firmware;
  std::optional<std::string> renameError;
  std::optional<std::string> forgetError;
  KeyImportResult importResult;
  WifiSetupState wifiState;
  bool onWifi = false;
  bool canSetUp = false;
  std::optional<WifiChairStatus> wifiChair;
  std::optional<std::pair<std::string, double>> lastSeen;
  std::optional<std::string> sender;
  std::string transcript;
  double clock = 100;
  std::vector<WifiPlan> plans;
  std::vector<std::string> calls;
};

}  // namespace oskavel::test
