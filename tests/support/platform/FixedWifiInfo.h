#pragma once

#include <map>
#include <mutex>

#include "platform/WifiInfo.h"

namespace oskavel {

// Wi-Fi interfaces that a test declares; every other interface is not Wi-Fi.
class FixedWifiInfo : public WifiInfo {
 public:
  std::optional<Wireless> wireless(const std::string& interface) override {
    std::lock_guard lock(mutex_);
    auto it = interfaces_.find(interface);
    if (it == interfaces_.end()) {
      return std::nullopt;
    }
    return it->second;
  }
  void setWireless(const std::string& interface, std::optional<std::string> networkName) {
    std::lock_guard lock(mutex_);
    interfaces_[interface] = Wireless{std::move(networkName)};
  }
  void remove(const std::string& interface) {
    std::lock_guard lock(mutex_);
    interfaces_.erase(interface);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Wireless> interfaces_;
};

}  // namespace oskavel
