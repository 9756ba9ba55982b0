#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "platform/Keychain.h"

namespace oskavel {

// An in-memory secret store for tests. `failWith` makes every later call answer
// with that status, to play a locked or missing secret service (`ok` ends it).
class MemoryKeychain : public Keychain {
 public:
  struct Item {
    std::string data;
    std::string label;
    std::string description;
  };

  Result<std::string> find(const std::string& service, const std::string& account) override {
    std::lock_guard lock(mutex_);
    if (failure_ != KeychainStatus::ok) {
      return {failure_, {}};
    }
    auto it = items_.find({service, account});
    if (it == items_.end()) {
      return {KeychainStatus::notFound, {}};
    }
    return {KeychainStatus::ok, it->second.data};
  }

  Result<std::vector<std::string>> accounts(const std::string& service) override {
    std::lock_guard lock(mutex_);
    if (failure_ != KeychainStatus::ok) {
      return {failure_, {}};
    }
    std::vector<std::string> found;
    for (const auto& [key, item] : items_) {
      if (key.first == service) {
        found.push_back(key.second);
      }
    }
    return {found.empty() ? KeychainStatus::notFound : KeychainStatus::ok, found};
  }

  KeychainStatus update(const std::string& service, const std::string& account,
                        const std::string& data) override {
    std::lock_guard lock(mutex_);
    if (failure_ != KeychainStatus::ok) {
      return failure_;
    }
    auto it = items_.find({service, account});
    if (it == items_.end()) {
      return KeychainStatus::notFound;
    }
    it->second.data = data;
    return KeychainStatus::ok;
  }

  KeychainStatus add(const std::string& service, const std::string& account,
                     const std::string& data, const std::string& label,
                     const std::string& description) override {
    std::lock_guard lock(mutex_);
    if (failure_ != KeychainStatus::ok) {
      return failure_;
    }
    auto [it, inserted] = items_.try_emplace({service, account}, Item{data, label, description});
    return inserted ? KeychainStatus::ok : KeychainStatus::duplicate;
  }

  KeychainStatus remove(const std::string& service, const std::string& account) override {
    std::lock_guard lock(mutex_);
    if (failure_ != KeychainStatus::ok) {
      return failure_;
    }
    return items_.erase({service, account}) ? KeychainStatus::ok : KeychainStatus::notFound;
  }

  std::optional<std::string> message(KeychainStatus status) const override {
    if (status == KeychainStatus::notAvailable) {
      return std::string("No secret service is available.");
    }
    return std::nullopt;
  }

  void failWith(KeychainStatus status) {
    std::lock_guard lock(mutex_);
    failure_ = status;
  }

  std::optional<Item> item(const std::string& service, const std::string& account) const {
    std::lock_guard lock(mutex_);
    auto it = items_.find({service, account});
    if (it == items_.end()) {
      return std::nullopt;
    }
    return it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Item> items_;
  KeychainStatus failure_ = KeychainStatus::ok;
};

}  // namespace oskavel
