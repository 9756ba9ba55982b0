#pragma once

#include <optional>
#include <string>

#include "account/AuthSession.h"
#include "platform/Keychain.h"

namespace oskavel {

// The one Keychain item that keeps the signed-in session across restarts: service
// `service`, account "session", data the session's JSON. It never fails visibly: an
// item that is missing or does not decode loads as none, failed writes are silent.
// Without a secret service nothing is stored and the session lives in memory only;
// it is never written to a file or the preferences instead.
class AccountKeychain {
 public:
  static constexpr const char* account = "session";

  AccountKeychain(Keychain& keychain, std::string service = "ch.oskavel.account");

  const std::string& service() const { return service_; }

  std::optional<AuthSession> load() const;
  void save(const AuthSession& session);
  void remove();

 private:
  Keychain& keychain_;
  std::string service_;
};

}  // namespace oskavel
