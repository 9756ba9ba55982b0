#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chair/controller/ChairStatus.h"
#include "chair/controller/KeyImportResult.h"
#include "chair/controller/SavedChair.h"
#include "chair/keys/KeyStore.h"
#include "chair/wifi/WifiChairStatus.h"
#include "chair/wifi/WifiPlan.h"
#include "chair/wifi/WifiSetupState.h"

namespace oskavel {

// The device controller as the Settings window's "Oskavels" and "Wi-Fi" tabs, the
// key import and the status timer's Wi-Fi steps use it. Each call is one locked
// step of the controller. OskavelController is the real one; tests give a fake.
class SettingsChair {
 public:
  virtual ~SettingsChair() = default;

  virtual ChairStatus status() = 0;

  // Saved chairs and keys.
  virtual std::vector<SavedChair> savedChairs() = 0;
  virtual std::string label(const std::optional<std::string>& serial) = 0;
  virtual std::optional<std::string> firmwareVersion() = 0;
  virtual void refreshFirmwareVersion() = 0;
  // Both pass on the key store's errors: a name another chair has, a failed write.
  virtual void renameChair(const std::string& serial, const std::optional<std::string>& name) = 0;
  virtual void forgetChair(const std::string& serial) = 0;
  virtual KeyImportResult importKeys(const KeyStore::Parsed& parsed, bool listed) = 0;
  // Many pairs at once, one result each: the files are written once for all of them.
  virtual std::vector<KeyImportResult> importKeys(const std::vector<KeyStore::Parsed>& pairs,
                                                  bool listed) = 0;

  // The chair's Wi-Fi.
  virtual WifiSetupState wifiSetupState() = 0;
  virtual bool isOnWifi() = 0;
  virtual bool canSetUpWifi() = 0;
  virtual std::optional<WifiChairStatus> wifiChairStatus() = 0;
  // The last datagram heard while the chair is on its cable: sender and when.
  virtual std::optional<std::pair<std::string, double>> wifiLastSeen() = 0;
  virtual std::optional<std::string> wifiSenderAddress() = 0;
  virtual std::string wifiTranscript() = 0;
  virtual void setUpWifi(const WifiPlan& plan) = 0;
  virtual void checkWifi() = 0;
  virtual void turnOffWifi() = 0;
  // The UDP port the controller listens on, where a set-up tells the chair to send.
  virtual uint16_t wifiPort() const = 0;
  // Seconds on the controller's clock, which the chair's reports and datagrams carry.
  virtual double now() const = 0;
};

}  // namespace oskavel
