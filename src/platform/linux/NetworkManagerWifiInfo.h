#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/InterfaceWatch.h"
#include "platform/WifiInfo.h"

namespace oskavel {

// Wi-Fi facts from NetworkManager over the system bus: the device's type and its
// active access point's SSID. Nothing waits for NetworkManager: a read answers at once
// from its last answer about the interface and asks it again in the background (one ask
// at a time, at most every `refreshAfter`), and `onChange` runs when an answer changes
// what a read gives. Each call has a short time-out (never the bus's 25 s default).
// Until NetworkManager has answered, or when it cannot (not running, no system bus,
// unknown device), a "wireless" or "phy80211" entry under /sys/class/net/<interface>
// tells a Wi-Fi interface, without its network's name; that is read once per interface
// until `kernelWatch` sees a change (every time without a watch). Used on one thread,
// whose event loop delivers the answers and the watch's changes.
class NetworkManagerWifiInfo : public WifiInfo {
 public:
  static constexpr int defaultCallTimeoutMs = 500;
  static constexpr std::chrono::milliseconds defaultRefreshAfter{1000};

  explicit NetworkManagerWifiInfo(const InterfaceWatch* kernelWatch = nullptr);
  NetworkManagerWifiInfo(QDBusConnection bus, std::filesystem::path sysClassNet,
                         int callTimeoutMs = defaultCallTimeoutMs,
                         std::chrono::milliseconds refreshAfter = defaultRefreshAfter,
                         const InterfaceWatch* kernelWatch = nullptr);

  std::optional<Wireless> wireless(const std::string& interface) override;

  // Whether an ask about the interface is still out.
  bool asking(const std::string& interface) const;

 private:
  // NetworkManager's answer: none when it could not answer, else whether (and on which
  // network) the interface is a Wi-Fi one.
  using Answer = std::optional<std::optional<Wireless>>;
  struct Known {
    Answer answer;
    std::optional<std::chrono::steady_clock::time_point> answeredAt;
    bool asking = false;
  };
  using Reply = std::function<void(std::optional<QVariant>)>;

  std::optional<Wireless> known(const std::string& interface) const;
  std::optional<Wireless> askKernel(const std::string& interface) const;

  void ask(const std::string& interface);
  void askType(const std::string& interface, const QString& devicePath);
  void askNetwork(const std::string& interface, const QString& devicePath);
  void answered(const std::string& interface, Answer answer);
  // One call; `reply` gets its first argument, none on an error or a time-out.
  void call(const QDBusMessage& message, Reply reply);
  // One property of an object, through org.freedesktop.DBus.Properties.Get.
  void property(const QString& path, const QString& owner, const QString& name, Reply reply);

  QDBusConnection bus_;
  std::filesystem::path sysClassNet_;
  int callTimeoutMs_;
  std::chrono::milliseconds refreshAfter_;
  std::map<std::string, Known> known_;
  const InterfaceWatch* kernelWatch_;
  // The kernel's answers (Wi-Fi or not) read since the watch's count `kernelReadAt_`.
  mutable std::map<std::string, bool> kernelWifi_;
  mutable std::optional<uint64_t> kernelReadAt_;
  QObject calls_;  // parent of the calls in flight: they end unanswered with this object
};

}  // namespace oskavel
