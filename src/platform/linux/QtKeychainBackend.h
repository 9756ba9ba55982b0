#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Keychain.h"

namespace oskavel {

class QtKeychainStore;

// The user's secret store through QtKeychain: the Secret Service (GNOME Keyring,
// KeePassXC...) or KWallet on KDE. Nothing is ever kept anywhere else: without a
// secret service every call fails with `notAvailable`.
//
// QtKeychain runs asynchronous jobs, one at a time, on the thread that started the
// first of them, for the life of the process, and cannot list items. So every job
// of every backend runs on one thread of the process with its own event loop
// ("oskavel.keyring"), one call at a time: a call from any other thread hands its
// work there and waits for it (up to `timeout` per job, as long as a person may take
// to unlock the store). Each service keeps an index item, service + " (index)",
// naming its accounts, so `accounts` can answer; the index may name more accounts
// than exist (it is written before an item is added and after one is removed), and
// `accounts` answers only those that still exist.
//
// QtKeychain gives every item the service as its label and keeps no description, so
// `add` cannot store those two.
class QtKeychainBackend : public Keychain {
 public:
  static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::minutes(10);

  explicit QtKeychainBackend(std::chrono::milliseconds timeout = defaultTimeout);
  // Interrupts what this backend still waits for.
  ~QtKeychainBackend() override;
  QtKeychainBackend(const QtKeychainBackend&) = delete;
  QtKeychainBackend& operator=(const QtKeychainBackend&) = delete;

  Result<std::string> find(const std::string& service, const std::string& account) override;
  Result<std::vector<std::string>> accounts(const std::string& service) override;
  KeychainStatus update(const std::string& service, const std::string& account,
                        const std::string& data) override;
  KeychainStatus add(const std::string& service, const std::string& account,
                     const std::string& data, const std::string& label,
                     const std::string& description) override;
  KeychainStatus remove(const std::string& service, const std::string& account) override;
  std::optional<std::string> message(KeychainStatus status) const override;
  void interrupt() override;

  // The item that lists the accounts of `service`.
  static std::string indexService(const std::string& service);

 private:
  // Runs `work` on the jobs' thread and waits for its result; `ifInterrupted` when
  // the backend was interrupted first.
  template <class T>
  T onJobThread(T ifInterrupted, std::function<T(QtKeychainStore&)> work);

  std::shared_ptr<QtKeychainStore> store_;  // shared with the work still on its way
};

}  // namespace oskavel
