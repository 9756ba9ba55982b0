#pragma once

#include <QDBusConnection>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/WifiInfo.h"

namespace oskavel {

// Wi-Fi facts from NetworkManager over the system bus: the device's type and its
// active access point's SSID. Every call has a short time-out (never the bus's 25 s
// default), so a busy or hung NetworkManager costs well under a second per question.
// When NetworkManager cannot answer (not running, no system bus, unknown device), a
// "wireless" or "phy80211" entry under /sys/class/net/<interface> tells a Wi-Fi
// interface, without its network's name.
class NetworkManagerWifiInfo : public WifiInfo {
 public:
  static constexpr int defaultCallTimeoutMs = 500;

  NetworkManagerWifiInfo();
  NetworkManagerWifiInfo(QDBusConnection bus, std::filesystem::path sysClassNet,
                         int callTimeoutMs = defaultCallTimeoutMs);

  std::optional<Wireless> wireless(const std::string& interface) override;

 private:
  // None when NetworkManager could not answer; otherwise its answer.
  std::optional<std::optional<Wireless>> askNetworkManager(const std::string& interface);
  std::optional<Wireless> askKernel(const std::string& interface) const;

  QDBusConnection bus_;
  std::filesystem::path sysClassNet_;
  int callTimeoutMs_;
};

}  // namespace oskavel
