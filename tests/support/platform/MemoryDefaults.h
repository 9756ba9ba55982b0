#pragma once

#include <map>
#include <mutex>

#include "platform/Defaults.h"

namespace oskavel {

// Preferences held in memory, for tests.
class MemoryDefaults : public Defaults {
 public:
  std::optional<PrefValue> object(const std::string& key) const override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) {
      return std::nullopt;
    }
    return it->second;
  }
  void set(const std::string& key, const PrefValue& value) override {
    std::lock_guard lock(mutex_);
    values_[key] = value;
  }
  void remove(const std::string& key) override {
    std::lock_guard lock(mutex_);
    values_.erase(key);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, PrefValue> values_;
};

}  // namespace oskavel
