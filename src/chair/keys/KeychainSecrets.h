#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "chair/keys/KeySecrets.h"
#include "platform/Keychain.h"

namespace oskavel {

// The key pairs as one secret-store item per chair (account = serial, data = the
// pair as compact JSON). The application keeps its keys in the JSON file; a store
// created with this backend moves the key file into it when it loads.
class KeychainSecrets : public KeySecrets {
 public:
  class Failure : public std::runtime_error {
   public:
    Failure(KeychainStatus status, std::string action, const std::string& description)
        : std::runtime_error(description), status_(status), action_(std::move(action)) {}
    KeychainStatus status() const { return status_; }
    // "read", "save" or "delete".
    const std::string& action() const { return action_; }

   private:
    KeychainStatus status_;
    std::string action_;
  };

  static constexpr const char* defaultService = "ch.oskavel.mac.chair-keys";

  explicit KeychainSecrets(std::shared_ptr<Keychain> keychain, std::string service = defaultService)
      : keychain_(std::move(keychain)), service_(std::move(service)) {}

  const std::string& service() const { return service_; }

  std::map<std::string, OskavelKeys> loadAll() override;
  void set(const OskavelKeys& keys, const std::string& serial) override;
  void remove(const std::string& serial) override;

  // The pair stored for the serial; none when there is no item or its data is not
  // a pair.
  std::optional<OskavelKeys> get(const std::string& serial);

 private:
  Failure failure(KeychainStatus status, const std::string& action) const;

  std::shared_ptr<Keychain> keychain_;
  std::string service_;
};

}  // namespace oskavel
