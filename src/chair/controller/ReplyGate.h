#pragma once

#include <condition_variable>
#include <mutex>

namespace oskavel {

// Lets replies that arrive on another thread reach their owner only while it lives.
// The owner closes the gate first thing in its destructor; close waits for a reply
// being handled to finish, and no reply passes afterwards. The gate's own lock is
// never held while a reply runs.
class ReplyGate {
 public:
  template <class Body>
  void pass(Body&& body) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) {
        return;
      }
      ++active_;
    }
    Leave leave{*this};
    body();
  }

  void close() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    idle_.wait(lock, [this] { return active_ == 0; });
  }

 private:
  struct Leave {
    ReplyGate& gate;
    ~Leave() {
      {
        std::lock_guard lock(gate.mutex_);
        --gate.active_;
      }
      gate.idle_.notify_all();
    }
  };

  std::mutex mutex_;
  std::condition_variable idle_;
  int active_ = 0;
  bool closed_ = false;
};

}  // namespace oskavel
