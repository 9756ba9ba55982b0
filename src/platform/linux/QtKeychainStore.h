#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Keychain.h"

class QEventLoop;

namespace oskavel {

// One QtKeychainBackend's work, on the jobs' thread (KeychainJobThread): the jobs, each
// waited for in a local event loop up to the time-out, and the index of each service's
// accounts. Shared with the pieces of work on their way there, so a backend that goes
// leaves none of them without it; `interrupt` may come from any thread.
class QtKeychainStore {
 public:
  explicit QtKeychainStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  struct Outcome {
    KeychainStatus status = KeychainStatus::notAvailable;
    std::string data;
  };
  enum class Kind { read, write, erase };

  // Set by `interrupt`; the waits on the pieces of work watch it.
  std::mutex mutex;
  std::condition_variable answered;
  bool interrupted = false;

  bool isInterrupted() {
    std::lock_guard lock(mutex);
    return interrupted;
  }

  void interrupt() {
    {
      std::lock_guard lock(mutex);
      interrupted = true;
    }
    answered.notify_all();
  }

  // On the jobs' thread: ends the local loop of the job under way.
  void quitWaiting();

  Outcome runJob(Kind kind, const std::string& service, const std::string& account,
                 const std::string& data = {});
  std::optional<std::string> message(KeychainStatus status) const;

  Keychain::Result<std::vector<std::string>> accounts(const std::string& service);
  KeychainStatus update(const std::string& service, const std::string& account,
                        const std::string& data);
  KeychainStatus add(const std::string& service, const std::string& account,
                     const std::string& data);
  KeychainStatus remove(const std::string& service, const std::string& account);

  // The item that lists the accounts of `service`.
  static std::string indexService(const std::string& service);

 private:
  Keychain::Result<std::vector<std::string>> readIndex(const std::string& service);
  KeychainStatus writeIndex(const std::string& service, const std::vector<std::string>& accounts);
  KeychainStatus listInIndex(const std::string& service, const std::string& account);
  void dropFromIndex(const std::string& service, const std::string& account);
  void remember(KeychainStatus status, const std::string& text);

  const std::chrono::milliseconds timeout_;
  QEventLoop* waiting_ = nullptr;  // the jobs' thread's own
  mutable std::mutex messagesMutex_;
  std::map<KeychainStatus, std::string> messages_;
};

}  // namespace oskavel
