#include "usage/NetworkFingerprint.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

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
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), md.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length < 8) {
    return {};
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < 8; ++i) {
    hex += digits[md[i] >> 4];
    hex += digits[md[i] & 0x0f];
  }
  return hex;
}

}  // namespace oskavel
