#include "account/AccountKeychain.h"

#include "base/StrictJson.h"

namespace oskavel {

AccountKeychain::AccountKeychain(Keychain& keychain, std::string service)
    : keychain_(keychain), service_(std::move(service)) {}

std::optional<AuthSession> AccountKeychain::load() const {
  auto found = keychain_.find(service_, account);
  if (found.status != KeychainStatus::ok) {
    return std::nullopt;
  }
  // A bad item stays where it is until the next save or delete replaces it.
  auto json = StrictJson::parse(found.value);
  if (!json) {
    return std::nullopt;
  }
  try {
    return json->get<AuthSession>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void AccountKeychain::save(const AuthSession& session) {
  std::string data;
  try {
    data = nlohmann::json(session).dump();
  } catch (const std::exception&) {
    return;  // text that is not UTF-8 cannot be coded; nothing is stored
  }
  if (keychain_.update(service_, account, data) == KeychainStatus::notFound) {
    keychain_.add(service_, account, data, "", "");
  }
}

void AccountKeychain::remove() {
  keychain_.remove(service_, account);
}

}  // namespace oskavel
