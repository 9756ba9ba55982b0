#pragma once

#include <mutex>

#include "platform/NetworkState.h"

namespace oskavel {

// Network facts that a test sets and changes at will.
class FixedNetworkState : public NetworkState {
 public:
  FixedNetworkState() = default;
  explicit FixedNetworkState(NetworkFacts facts) : facts_(std::move(facts)) {}

  NetworkFacts current() override {
    std::lock_guard lock(mutex_);
    return facts_;
  }
  void set(NetworkFacts facts) {
    std::lock_guard lock(mutex_);
    facts_ = std::move(facts);
  }

 private:
  std::mutex mutex_;
  NetworkFacts facts_;
};

}  // namespace oskavel
