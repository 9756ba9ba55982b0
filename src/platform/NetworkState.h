#pragma once

#include <optional>
#include <string>
#include <vector>

namespace oskavel {

// What tells one network from another: the default route's router and interface and
// the DNS servers in use. All none when the computer has no default route.
struct NetworkFacts {
  std::optional<std::string> router;     // the default gateway's address as text
  std::optional<std::string> interface;  // the default route's interface name
  // The resolver's servers in its order; none when no resolver configuration exists.
  std::optional<std::vector<std::string>> dnsServers;

  bool operator==(const NetworkFacts&) const = default;
};

// The computer's current network facts, read afresh on every call.
class NetworkState {
 public:
  virtual ~NetworkState() = default;
  virtual NetworkFacts current() = 0;
};

}  // namespace oskavel
