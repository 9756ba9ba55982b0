#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace oskavel {

// One IPv4 address of one of this machine's interfaces, in the platform's order.
struct IPv4Interface {
  std::string name;
  uint32_t address = 0;  // host byte order
  uint32_t netmask = 0;  // host byte order
  bool up = false;
  bool running = false;
  bool loopback = false;

  bool operator==(const IPv4Interface&) const = default;
};

// The machine's IPv4 interface addresses (getifaddrs); empty when they cannot be read.
std::vector<IPv4Interface> listIPv4Interfaces();

// Dotted text of an address in host byte order; "?" when it cannot be converted.
std::string dottedIPv4(uint32_t address);
// An address in host byte order from dotted text; nothing when it is not one.
std::optional<uint32_t> parseIPv4(const std::string& text);

// 10/8, 172.16/12 or 192.168/16, judged on the text: of its parts split at ".",
// those that read as decimal integers must be exactly four.
bool isPrivateIPv4(const std::string& text);

// The preferred address to give the chair as its destination: among interfaces
// that are up, running, not loopback, private addresses first, then wired or
// wireless interface names ("en", "eth", "wl"); otherwise the platform's order.
std::optional<std::pair<std::string, std::string>> preferredIPv4(
    const std::vector<IPv4Interface>& interfaces);

// Whether a datagram from `address` may drive this machine: loopback, or inside a
// subnet directly attached to one of the interfaces that are up.
bool isLocalSender(uint32_t address, const std::vector<IPv4Interface>& interfaces);

}  // namespace oskavel
