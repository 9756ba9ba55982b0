#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace oskavel {

// Generic-password items of the user's secret store, one per (service, account).
// Calls answer with a status: `success`, `itemNotFound`, or another code that is a
// failure (`message` describes it when the backend can). Data is raw bytes.
class Keychain {
 public:
  static constexpr int32_t success = 0;
  static constexpr int32_t itemNotFound = -25300;
  static constexpr int32_t duplicateItem = -25299;
  static constexpr int32_t notAvailable = -25291;  // no secret service to talk to

  template <class T>
  struct Result {
    int32_t status = success;
    T value{};
  };

  virtual ~Keychain() = default;

  // The item's data.
  virtual Result<std::string> find(const std::string& service, const std::string& account) = 0;
  // The accounts of every item of the service, in no particular order.
  virtual Result<std::vector<std::string>> accounts(const std::string& service) = 0;
  // Replaces the data of an existing item; `itemNotFound` when there is none.
  virtual int32_t update(const std::string& service, const std::string& account,
                         const std::string& data) = 0;
  // Adds a new item; `duplicateItem` when one exists already.
  virtual int32_t add(const std::string& service, const std::string& account,
                      const std::string& data, const std::string& label,
                      const std::string& description) = 0;
  // Deletes the item; `itemNotFound` when there is none.
  virtual int32_t remove(const std::string& service, const std::string& account) = 0;
  // The backend's text for a failure status, when it has one.
  virtual std::optional<std::string> message(int32_t status) const = 0;
};

}  // namespace oskavel
