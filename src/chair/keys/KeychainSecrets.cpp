#include "chair/keys/KeychainSecrets.h"

#include <nlohmann/json.hpp>

#include "base/StrictJson.h"

namespace oskavel {

KeychainSecrets::Failure KeychainSecrets::failure(int32_t status, const std::string& action) const {
  const auto message = keychain_->message(status);
  return Failure(status, action,
                 "Couldn't " + action + " the Oskavel keys in the keyring: " +
                     (message ? *message : "error " + std::to_string(status)));
}

std::map<std::string, OskavelKeys> KeychainSecrets::loadAll() {
  const auto listed = keychain_->accounts(service_);
  if (listed.status == Keychain::itemNotFound) {
    return {};
  }
  if (listed.status != Keychain::success) {
    throw failure(listed.status, "read");
  }
  std::map<std::string, OskavelKeys> pairs;
  for (const auto& account : listed.value) {
    if (auto keys = get(account)) {
      pairs[account] = *keys;
    }
  }
  return pairs;
}

std::optional<OskavelKeys> KeychainSecrets::get(const std::string& serial) {
  const auto found = keychain_->find(service_, serial);
  if (found.status == Keychain::itemNotFound) {
    return std::nullopt;
  }
  if (found.status != Keychain::success) {
    throw failure(found.status, "read");
  }
  const auto json = StrictJson::parse(found.value);
  if (!json) {
    return std::nullopt;
  }
  try {
    return json->get<OskavelKeys>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

void KeychainSecrets::set(const OskavelKeys& keys, const std::string& serial) {
  const std::string data =
      nlohmann::json(keys).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const int32_t updated = keychain_->update(service_, serial, data);
  if (updated == Keychain::success) {
    return;
  }
  if (updated != Keychain::itemNotFound) {
    throw failure(updated, "save");
  }
  const int32_t added = keychain_->add(service_, serial, data,
                                       "Oskavel chair keys (" + serial + ")", "Oskavel chair keys");
  if (added != Keychain::success) {
    throw failure(added, "save");
  }
}

void KeychainSecrets::remove(const std::string& serial) {
  const int32_t status = keychain_->remove(service_, serial);
  if (status != Keychain::success && status != Keychain::itemNotFound) {
    throw failure(status, "delete");
  }
}

}  // namespace oskavel
