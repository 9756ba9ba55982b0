#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/Keychain.h"

namespace oskavel {

// A secret store that holds every call until `answer()`, as a locked keyring does
// while its prompt waits for the user, and then answers as the store it stands
// before. `interrupt()` ends the wait of every call with `notAvailable`.
class HeldKeychain : public Keychain {
 public:
  explicit HeldKeychain(Keychain& store) : store_(store) {}

  // The calls that wait now.
  int waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  // From now on every call (those waiting too) goes to the store.
  void answer() {
    {
      std::lock_guard lock(mutex_);
      answering_ = true;
    }
    changed_.notify_all();
  }

  Result<std::string> find(const std::string& service, const std::string& account) override {
    if (!wait()) {
      return {KeychainStatus::notAvailable, {}};
    }
    return store_.find(service, account);
  }
  Result<std::vector<std::string>> accounts(const std::string& service) override {
    if (!wait()) {
      return {KeychainStatus::notAvailable, {}};
    }
    return store_.accounts(service);
  }
  KeychainStatus update(const std::string& service, const std::string& account,
                        const std::string& data) override {
    return wait() ? store_.update(service, account, data) : KeychainStatus::notAvailable;
  }
  KeychainStatus add(const std::string& service, const std::string& account,
                     const std::string& data, const std::string& label,
                     const std::string& description) override {
    return wait() ? store_.add(service, account, data, label, description)
                  : KeychainStatus::notAvailable;
  }
  KeychainStatus remove(const std::string& service, const std::string& account) override {
    return wait() ? store_.remove(service, account) : KeychainStatus::notAvailable;
  }
  std::optional<std::string> message(KeychainStatus status) const override {
    return store_.message(status);
  }
  void interrupt() override {
    {
      std::lock_guard lock(mutex_);
      interrupted_ = true;
    }
    changed_.notify_all();
  }

 private:
  // False when interrupted.
  bool wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.wait(lock, [this] { return answering_ || interrupted_; });
    --waiting_;
    return !interrupted_;
  }

  Keychain& store_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool answering_ = false;
  bool interrupted_ = false;
};

}  // namespace oskavel
