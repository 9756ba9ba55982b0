#pragma once

#include <optional>
#include <string>
#include <vector>

namespace oskavel {

// How a call to the secret store ended.
enum class KeychainStatus {
  ok,
  notFound,      // no such item
  duplicate,     // an item exists already
  notAvailable,  // no secret service to talk to
  denied,        // the user refused to unlock, or access was denied otherwise
  invalidName,   // a service or account name that is not UTF-8 text
  busy,          // a change while another one is still waiting
  failed,        // any other failure of the store
};

// A short stable name of the status ("notFound"), for messages that have no better text.
const char* keychainStatusName(KeychainStatus status);

// Generic-password items of the user's secret store, one per (service, account).
// Calls answer with a status: `ok`, `notFound`, or another one that is a failure
// (`message` describes it when the backend can). Data is raw bytes.
//
// A call waits until the store answers, which may take as long as its user takes to
// unlock it: the main thread never calls a store itself, it hands its calls to a
// KeychainQueue.
class Keychain {
 public:
  template <class T>
  struct Result {
    KeychainStatus status = KeychainStatus::ok;
    T value{};
  };

  virtual ~Keychain() = default;

  // The item's data.
  virtual Result<std::string> find(const std::string& service, const std::string& account) = 0;
  // The accounts of every item of the service, in no particular order.
  virtual Result<std::vector<std::string>> accounts(const std::string& service) = 0;
  // Replaces the data of an existing item; `notFound` when there is none.
  virtual KeychainStatus update(const std::string& service, const std::string& account,
                                const std::string& data) = 0;
  // Adds a new item; `duplicate` when one exists already.
  virtual KeychainStatus add(const std::string& service, const std::string& account,
                             const std::string& data, const std::string& label,
                             const std::string& description) = 0;
  // Deletes the item; `notFound` when there is none.
  virtual KeychainStatus remove(const std::string& service, const std::string& account) = 0;
  // The backend's text for a failure status, when it has one.
  virtual std::optional<std::string> message(KeychainStatus status) const = 0;
  // For the end of the program, from any thread: the call waiting for the store ends
  // now, and every later one at once, as `notAvailable`. A store that always answers
  // at once has nothing to do.
  virtual void interrupt() {}
};

}  // namespace oskavel
