#pragma once

#include <chrono>
#include <cstdint>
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
  // Further failure statuses, with the values the macOS keychain uses for them.
  static constexpr int32_t userCanceled = -128;  // the user refused to unlock
  static constexpr int32_t authFailed = -25293;  // access denied otherwise
  static constexpr int32_t badParameter = -50;   // a name that is not UTF-8 text
  static constexpr int32_t busy = -25308;        // a change while another is waiting
  static constexpr int32_t ioFailure = -36;      // an item could not be deleted

  explicit QtKeychainBackend(std::chrono::milliseconds timeout = std::chrono::seconds(30));

  Result<std::string> find(const std::string& service, const std::string& account) override;
  Result<std::vector<std::string>> accounts(const std::string& service) override;
  int32_t update(const std::string& service, const std::string& account,
                 const std::string& data) override;
  int32_t add(const std::string& service, const std::string& account, const std::string& data,
              const std::string& label, const std::string& description) override;
  int32_t remove(const std::string& service, const std::string& account) override;
  std::optional<std::string> message(int32_t status) const override;

  // The item that lists the accounts of `service`.
  static std::string indexService(const std::string& service);

 private:
  struct Outcome {
    int32_t status = notAvailable;
    std::string data;
  };
  enum class Kind { read, write, erase };

  // Runs `work` on the application's thread; false when it could not be run there.
  bool onAppThread(const std::function<void()>& work);
  // One QtKeychain job, on the application's thread, waited for up to the time-out.
  Outcome runJob(Kind kind, const std::string& service, const std::string& account,
                 const std::string& data = {});

  Result<std::vector<std::string>> readIndex(const std::string& service);
  int32_t writeIndex(const std::string& service, const std::vector<std::string>& accounts);
  int32_t listInIndex(const std::string& service, const std::string& account);
  void dropFromIndex(const std::string& service, const std::string& account);

  Result<std::vector<std::string>> accountsHere(const std::string& service);
  int32_t updateHere(const std::string& service, const std::string& account,
                     const std::string& data);
  int32_t addHere(const std::string& service, const std::string& account, const std::string& data);
  int32_t removeHere(const std::string& service, const std::string& account);

  // Runs a change on the application's thread, refusing one that would start while
  // another change waits in its event loop there (index updates must not interleave).
  int32_t change(const std::function<int32_t()>& work);
  void remember(int32_t status, const std::string& text);

  std::chrono::milliseconds timeout_;
  bool changing_ = false;  // touched only on the application's thread
  mutable std::mutex messagesMutex_;
  std::map<int32_t, std::string> messages_;
};

}  // namespace oskavel
