#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceAdvertiser.h"

namespace oskavel {

// Records what would be announced; tests decide how the responder answers.
class RecordingAdvertiser : public ServiceAdvertiser {
 public:
  struct Advertisement {
    std::string name;
    std::string type;
    uint16_t port = 0;
  };

  // With `establish` the advertisement succeeds at once, as with a running responder.
  explicit RecordingAdvertiser(bool establish = true) : establish_(establish) {}

  void advertise(const std::string& name, const std::string& type, uint16_t port,
                 Handler handler) override {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back({name, type, port});
      handler_ = handler;
    }
    if (establish_) {
      handler(State::established, {});
    }
  }

  void withdraw() override {
    std::lock_guard lock(mutex_);
    handler_ = nullptr;
  }

  // Plays the responder changing its answer.
  void report(State state, const std::string& error = {}) {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      handler = handler_;
    }
    if (handler) {
      handler(state, error);
    }
  }

  std::vector<Advertisement> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  const bool establish_;
  mutable std::mutex mutex_;
  std::vector<Advertisement> calls_;
  Handler handler_;
};

}  // namespace oskavel
