/*
 * Derives a short identifier from the facts of the current network and a salt kept in a file.
 * current checks the facts, fetches the salt, builds the text to hash and shortens its digest,
 * giving none as soon as one step fails. The same salt and facts always give the same result, so
 * changing the text's layout would change every identifier.
 */
#include "usage/NetworkFingerprint.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "base/Hex.h"
#include "base/Sha256.h"

namespace oskavel {

NetworkFingerprint::NetworkFingerprint(std::shared_ptr<NetworkState> state,
                                       std::filesystem::path saltFile)
    : state_(std::move(state)), salt_(std::move(saltFile)) {}

std::optional<std::string> NetworkFingerprint::current() {
  const NetworkFacts facts = state_->current();
  if (!facts.router && !facts.dnsServers) {
    return std::nullopt;  // no network: no salt is made for it either
  }
  auto salt = salt_.text();
  if (!salt) {
    return std::nullopt;
  }
  auto text = hashedText(*salt, facts);
  std::string fingerprint = text ? digest(*text) : std::string();
  return fingerprint.empty() ? std::nullopt : std::optional(fingerprint);
}

std::optional<std::string> NetworkFingerprint::hashedText(const std::string& salt,
                                                          const NetworkFacts& facts) {
  if (!facts.router && !facts.dnsServers) {
    return std::nullopt;
  }
  std::string dns;
  if (facts.dnsServers) {
    // A copy is sorted, so the same servers listed in another order give the same fingerprint.
    auto servers = *facts.dnsServers;
    std::sort(servers.begin(), servers.end());
    for (size_t i = 0; i < servers.size(); ++i) {
      dns += (i ? "," : "") + servers[i];
    }
  }
  return salt + "|v2|gw=" + facts.router.value_or("") + "|dns=" + dns +
         "|if=" + facts.interface.value_or("");
}

std::string NetworkFingerprint::digest(std::string_view text) {
  try {
    const Sha256::Digest digest = Sha256::digest(text);
    return Hex::string(std::span(digest).first(8));
  } catch (const std::runtime_error&) {
    // current turns this empty string into none.
    return {};
  }
}

}  // namespace oskavel
