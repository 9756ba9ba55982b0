/*
 * Stores each chair's pair as one keyring item, with the serial as account and the keys as JSON
 * text. Keyring statuses are sorted into three outcomes: success, an absent item, which is a
 * normal result, and anything else, which is thrown as a Failure. Loading lists the accounts and
 * then fetches them one by one through the single-item lookup.
 */
#include "chair/keys/KeychainSecrets.h"

#include <nlohmann/json.hpp>

#include "base/StrictJson.h"

namespace oskavel {

KeychainSecrets::Failure KeychainSecrets::failure(KeychainStatus status,
                                                  const std::string& action) const {
  const auto message = keychain_->message(status);
  // The action is a bare verb that completes the sentence, as in "Couldn't save the Oskavel keys
  // in the keyring". Without a message from the keyring, the status name stands in.
  return Failure(status, action,
                 "Couldn't " + action + " the Oskavel keys in the keyring: " +
                     (message ? *message : std::string("error ") + keychainStatusName(status)));
}

std::map<std::string, OskavelKeys> KeychainSecrets::loadAll() {
  const auto listed = keychain_->accounts(service_);
  if (listed.status == KeychainStatus::notFound) {
    return {};
  }
  if (listed.status != KeychainStatus::ok) {
    throw failure(listed.status, "read");
  }
  std::map<std::string, OskavelKeys> pairs;
  for (const auto& account : listed.value) {
    // An item that has vanished since the listing or does not decode is skipped, while a keyring
    // failure ends the whole load.
    if (auto keys = get(account)) {
      pairs[account] = *keys;
    }
  }
  return pairs;
}

std::optional<OskavelKeys> KeychainSecrets::get(const std::string& serial) {
  const auto found = keychain_->find(service_, serial);
  if (found.status == KeychainStatus::notFound) {
    return std::nullopt;
  }
  if (found.status != KeychainStatus::ok) {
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
  // Update comes first and add follows only when no item exists, so saving again replaces the
  // stored pair.
  const KeychainStatus updated = keychain_->update(service_, serial, data);
  if (updated == KeychainStatus::ok) {
    return;
  }
  if (updated != KeychainStatus::notFound) {
    throw failure(updated, "save");
  }
  const KeychainStatus added = keychain_->add(
      service_, serial, data, "Oskavel chair keys (" + serial + ")", "Oskavel chair keys");
  if (added != KeychainStatus::ok) {
    throw failure(added, "save");
  }
}

void KeychainSecrets::remove(const std::string& serial) {
  const KeychainStatus status = keychain_->remove(service_, serial);
  // Removing an absent serial counts as success.
  if (status != KeychainStatus::ok && status != KeychainStatus::notFound) {
    throw failure(status, "delete");
  }
}

}  // namespace oskavel
