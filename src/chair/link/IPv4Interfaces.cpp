/*
 * Turns the system's interface list into plain records and answers two questions on such records:
 * which of the machine's own addresses to hand out, and whether a source address is close enough
 * to be heard. Addresses are held in host byte order, so masks compare with plain integer
 * operations; network order occurs only where a system call or structure needs it. The two
 * deciding functions take the list as an argument and do not read the system themselves, so the
 * caller settles how fresh it is.
 */
#include "chair/link/IPv4Interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace oskavel {

namespace {

constexpr uint32_t loopbackNet = 0x7F000000;  // 127.0.0.0/8
constexpr uint32_t loopbackMask = 0xFF000000;

uint32_t hostOrder(const sockaddr* address) {
  return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

bool hasPreferredName(const std::string& name) {
  return name.starts_with("en") || name.starts_with("eth") || name.starts_with("wl");
}

}  // namespace

std::vector<IPv4Interface> listIPv4Interfaces() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    return {};
  }
  std::vector<IPv4Interface> result;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An entry may carry no address at all, and the family must be known before hostOrder casts
    // the pointer to sockaddr_in.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
      continue;
    }
    IPv4Interface item;
    item.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
    item.address = hostOrder(entry->ifa_addr);
    // An interface without a mask counts as /32, so isLocalSender matches nothing but its own
    // address.
    item.netmask = entry->ifa_netmask != nullptr ? hostOrder(entry->ifa_netmask) : 0xFFFFFFFF;
    item.up = (entry->ifa_flags & IFF_UP) != 0;
    item.running = (entry->ifa_flags & IFF_RUNNING) != 0;
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    result.push_back(std::move(item));
  }
  ::freeifaddrs(list);
  return result;
}

std::string dottedIPv4(uint32_t address) {
  in_addr raw{htonl(address)};
  char text[INET_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET, &raw, text, sizeof text) == nullptr) {
    return "?";
  }
  return text;
}

std::optional<uint32_t> parseIPv4(const std::string& text) {
  in_addr raw{};
  if (::inet_pton(AF_INET, text.c_str(), &raw) != 1) {
    return std::nullopt;
  }
  return ntohl(raw.s_addr);
}

bool isPrivateIPv4(const std::string& text) {
  std::vector<long> parts;
  std::string_view rest = text;
  while (true) {
    size_t dot = rest.find('.');
    std::string_view part = rest.substr(0, dot);
    long value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The end check refuses a part with trailing characters, such as "1a"; a refused part is left
    // out of the count.
    if (!part.empty() && error == std::errc() && end == part.data() + part.size()) {
      parts.push_back(value);
    }
    if (dot == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(dot + 1);
  }
  if (parts.size() != 4) {
    return false;
  }
  return parts[0] == 10 || (parts[0] == 172 && parts[1] >= 16 && parts[1] <= 31) ||
         (parts[0] == 192 && parts[1] == 168);
}

std::optional<std::pair<std::string, std::string>> preferredIPv4(
    const std::vector<IPv4Interface>& interfaces) {
  struct Candidate {
    std::string name, ip;
    bool isPrivate, preferredName;
  };
  std::vector<Candidate> candidates;
  for (const auto& item : interfaces) {
    // An idle bridge (docker0 and the like) carries a private address but leads
    // nowhere; only interfaces with a carrier are worth giving to the chair.
    if (!item.up || !item.running || item.loopback) {
      continue;
    }
    std::string ip = dottedIPv4(item.address);
    candidates.push_back({item.name, ip, isPrivateIPv4(ip), hasPreferredName(item.name)});
  }
  // Being private outweighs the name: a private address on "tun0" goes before a public one on
  // "eth0". The sort is stable, so equals keep the platform's order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (a.isPrivate != b.isPrivate) {
      return a.isPrivate;
    }
    return a.preferredName && !b.preferredName;
  });
  if (candidates.empty()) {
    return std::nullopt;
  }
  return std::make_pair(candidates.front().name, candidates.front().ip);
}

bool isLocalSender(uint32_t address, const std::vector<IPv4Interface>& interfaces) {
  // Tested before the list, so loopback is accepted even when the list is empty.
  if ((address & loopbackMask) == loopbackNet) {
    return true;
  }
  for (const auto& item : interfaces) {
    // A zero mask would make the whole Internet "attached".
    if (!item.up || item.loopback || item.netmask == 0) {
      continue;
    }
    // A point-to-point or /32 address attaches no neighbours but its own.
    if ((address & item.netmask) == (item.address & item.netmask)) {
      return true;
    }
  }
  return false;
}

}  // namespace oskavel
