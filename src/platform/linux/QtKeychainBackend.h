#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Keychain.h"

namespace oskavel {

// The user's secret store through QtKeychain: the Secret Service (GNOME Keyring,
// KeePassXC...) or KWallet on KDE. Nothing is ever kept anywhere else: without a
// secret service every call fails with `notAvailable`.
//
// QtKeychain runs asynchronous jobs, one at a time, on the thread that started the
// first of them, and cannot list items. So every job runs on the application's
// thread (a QCoreApplication must exist): a call made there waits in a local event
// loop, a call made on another thread hands its work to the application's thread
// and waits (that thread's event loop must be running). Each service keeps an index
// item, service + " (index)", naming its accounts, so `accounts` can answer; the
// index may name more accounts than exist (it is written before an item is added
// and after one is removed), and `accounts` answers only those that still exist.
//
// QtKeychain gives every item the service as its label and keeps no description, so
// `add` cannot store those two.
class QtKeychainBackend : public Keychain {
 public:
  explicit QtKeychainBackend(std::chrono::milliseconds timeout = std::chrono::seconds(30));

  Result<std::string> find(const std::string& service, const std::string& account) override;
  Result<std::vector<std::string>> accounts(const std::string& service) override;
  KeychainStatus update(const std::string& service, const std::string& account,
                        const std::string& data) override;
  KeychainStatus add(const std::string& service, const std::string& account,
                     const std::string& data, const std::string& label,
                     const std::string& description) override;
  KeychainStatus remove(const std::string& service, const std::string& account) override;
  std::optional<std::string> message(KeychainStatus status) const override;

  // The item that lists the accounts of `service`.
  static std::string indexService(const std::string& service);

 private:
  struct Outcome {
    KeychainStatus status = KeychainStatus::notAvailable;
    std::string data;
  };
  enum class Kind { read, write, erase };

  // Runs `work` on the application's thread; false when it could not be run there.
  bool onAppThread(const std::function<void()>& work);
  // One QtKeychain job, on the application's thread, waited for up to the time-out.
  Outcome runJob(Kind kind, const std::string& service, const std::string& account,
                 const std::string& data = {});

  Result<std::vector<std::string>> readIndex(const std::string& service);
  KeychainStatus writeIndex(const std::string& service, const std::vector<std::string>& accounts);
  KeychainStatus listInIndex(const std::string& service, const std::string& account);
  void dropFromIndex(const std::string& service, const std::string& account);

  Result<std::vector<std::string>> accountsHere(const std::string& service);
  KeychainStatus updateHere(const std::string& service, const std::string& account,
                            const std::string& data);
  KeychainStatus addHere(const std::string& service, const std::string& account,
                         const std::string& data);
  KeychainStatus removeHere(const std::string& service, const std::string& account);

  // Runs a change on the application's thread, refusing one that would start while
  // another change waits in its event loop there (index updates must not interleave).
  KeychainStatus change(const std::function<KeychainStatus()>& work);
  void remember(KeychainStatus status, const std::string& text);

  std::chrono::milliseconds timeout_;
  bool changing_ = false;  // touched only on the application's thread
  mutable std::mutex messagesMutex_;
  std::map<KeychainStatus, std::string> messages_;
};

}  // namespace oskavel
