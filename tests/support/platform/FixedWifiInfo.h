#pragma once

#include <map>
#include <mutex>

#include "platform/WifiInfo.h"

namespace oskavel {

// Wi-Fi interfaces that a test declares; every other interface is not Wi-Fi. A change
// is told through `onChange`, as the real facts tell a new answer.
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
    {
      std::lock_guard lock(mutex_);
      interfaces_[interface] = Wireless{std::move(networkName)};
    }
    changed();
  }
  void remove(const std::string& interface) {
    {
      std::lock_guard lock(mutex_);
      interfaces_.erase(interface);
    }
    changed();
  }

 private:
  void changed() {
    if (onChange) {
      onChange();
    }
  }

  std::mutex mutex_;
  std::map<std::string, Wireless> interfaces_;
};

}  // namespace oskavel
