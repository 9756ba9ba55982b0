#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/NetworkState.h"
#include "usage/NetworkSalt.h"

namespace oskavel {

// Turns the current network (its router, DNS servers and interface) into a short
// salted identifier, so the usage log can recognise the networks where the chair is
// used without keeping or sending any address. Main thread.
class NetworkFingerprint {
 public:
  NetworkFingerprint(std::shared_ptr<NetworkState> state, std::filesystem::path saltFile);

  // 16 lower-case hex digits; none without a router and DNS servers (no network), or
  // when no salt can be kept.
  std::optional<std::string> current();

  // The salt, then "|v2|gw=" and the router, "|dns=" and the DNS servers sorted and
  // joined with ",", "|if=" and the interface; a missing part is empty. None when
  // both router and DNS servers are missing.
  static std::optional<std::string> hashedText(const std::string& salt, const NetworkFacts& facts);
  // The first 8 bytes of the text's SHA-256 digest as 16 lower-case hex digits
  // (empty in the unlikely case that the digest cannot be made).
  static std::string digest(std::string_view text);

 private:
  std::shared_ptr<NetworkState> state_;
  NetworkSalt salt_;
};

}  // namespace oskavel
