#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NetworkState.h"

namespace oskavel {

// Network facts from the kernel's routing tables and the resolver configuration:
// the IPv4 default route with the lowest metric, else the IPv6 one; the DNS servers
// of systemd-resolved's upstream list when it exists (the stub 127.0.0.53 in
// /etc/resolv.conf would make every network look alike), else of /etc/resolv.conf.
class ProcNetworkState : public NetworkState {
 public:
  struct Files {
    std::filesystem::path ipv4Routes = "/proc/net/route";
    std::filesystem::path ipv6Routes = "/proc/net/ipv6_route";
    std::filesystem::path resolvedConf = "/run/systemd/resolve/resolv.conf";
    std::filesystem::path resolvConf = "/etc/resolv.conf";
  };

  struct Route {
    std::optional<std::string> gateway;  // none for a route straight onto the link
    std::string interface;
    uint32_t metric = 0;
    bool operator==(const Route&) const = default;
  };

  ProcNetworkState() = default;
  explicit ProcNetworkState(Files files) : files_(std::move(files)) {}

  NetworkFacts current() override;

  // The usable default route of lowest metric in a table in the format of
  // /proc/net/route (or /proc/net/ipv6_route); the first listed on a tie. Lines that
  // do not parse are skipped.
  static std::optional<Route> ipv4DefaultRoute(std::string_view table);
  static std::optional<Route> ipv6DefaultRoute(std::string_view table);
  // The "nameserver" addresses of a resolv.conf text, in order; others are skipped.
  static std::vector<std::string> nameServers(std::string_view resolvConf);

 private:
  std::optional<std::vector<std::string>> dnsServers() const;

  Files files_;
};

}  // namespace oskavel
