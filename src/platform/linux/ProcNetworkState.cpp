/*
 * Works out how the machine reaches the network by parsing routing tables and resolver
 * configuration as plain text. current() loads each table whole and passes it to a static parser,
 * which splits it into lines and words and keeps the usable default route of lowest metric. The
 * parsers touch no files and no members, so they accept any text in the right format. An
 * unreadable file and a table without a default route both end as an empty optional. Nothing is
 * cached: each call to current() reads the files again.
 */
#include "platform/linux/ProcNetworkState.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

namespace oskavel {
namespace {

// Route flags of <linux/route.h>.
constexpr uint32_t routeUp = 0x0001;
constexpr uint32_t routeGateway = 0x0002;
// The kernel refuses traffic that matches such a route, so it is no way out even when it covers
// every address.
constexpr uint32_t routeReject = 0x0200;

// The words are views into `line`, so the text behind it must outlive them. Runs of separators
// give no empty words, and '\r' counts as one so that CRLF text leaves nothing stuck to the last
// word.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> found;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
      ++i;
    }
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      ++i;
    }
    if (i > start) {
      found.push_back(line.substr(start, i - start));
    }
  }
  return found;
}

// A last line without '\n' is still delivered, and a final '\n' adds no empty line after it:
// "a\n\nb\n" calls `each` with "a", "" and "b".
template <class Each>
void forEachLine(std::string_view text, Each each) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    each(text.substr(start, end - start));
    start = end + 1;
  }
}

// A whole word as an unsigned number of the base; none when any of it is not a digit.
std::optional<uint32_t> number(std::string_view word, int base) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // from_chars stops quietly at the first character that does not fit, so the end must be checked
  // too: "12x" stops at 'x' and is refused. A value above 32 bits arrives as an error.
  if (error != std::errc() || end != word.data() + word.size() || word.empty()) {
    return std::nullopt;
  }
  return value;
}

// 32 hex digits, most significant byte first, as /proc/net/ipv6_route writes them.
std::optional<std::array<uint8_t, 16>> ipv6Bytes(std::string_view word) {
  if (word.size() != 32) {
    return std::nullopt;
  }
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < 16; ++i) {
    // Two digits make one byte, at most 0xff, so the cast below loses nothing: "fe80..." gives
    // 0xfe, then 0x80.
    auto byte = number(word.substr(2 * i, 2), 16);
    if (!byte) {
      return std::nullopt;
    }
    bytes[i] = static_cast<uint8_t>(*byte);
  }
  return bytes;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  // Files under /proc report no size: read until the end.
  std::ostringstream text;
  // An empty file sets the fail bit on `text` but still returns an empty string, which callers can
  // tell from a file that did not open.
  text << in.rdbuf();
  return text.str();
}

void keepLowest(std::optional<ProcNetworkState::Route>& best, ProcNetworkState::Route route) {
  // The strict comparison keeps the earlier route on a tie: of metrics 600, 100, 100 the second
  // route stays.
  if (!best || route.metric < best->metric) {
    best = std::move(route);
  }
}

}  // namespace

std::optional<ProcNetworkState::Route> ProcNetworkState::ipv4DefaultRoute(std::string_view table) {
  std::optional<Route> best;
  forEachLine(table, [&](std::string_view line) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    auto fields = words(line);
    if (fields.size() < 8) {
      return;
    }
    // The metric is the one decimal column here; the others are hexadecimal. The header line has
    // enough words to get this far and falls out because "Destination" stops being hexadecimal at
    // its 's'.
    auto destination = number(fields[1], 16);
    auto gateway = number(fields[2], 16);
    auto flags = number(fields[3], 16);
    auto metric = number(fields[6], 10);
    auto mask = number(fields[7], 16);
    if (!destination || !gateway || !flags || !metric || !mask) {
      return;  // the header line, or damage
    }
    if (*destination != 0 || *mask != 0 || !(*flags & routeUp) || (*flags & routeReject)) {
      return;
    }
    Route route{std::nullopt, std::string(fields[0]), *metric};
    if ((*flags & routeGateway) && *gateway != 0) {
      // The kernel prints the address's bytes as one host-order number.
      in_addr address{};
      // No byte swap belongs here. On a little-endian machine "0101A8C0" is stored as the bytes C0
      // A8 01 01, which is already network order and prints as 192.168.1.1.
      address.s_addr = *gateway;
      char text[INET_ADDRSTRLEN] = {};
      if (::inet_ntop(AF_INET, &address, text, sizeof text) != nullptr) {
        route.gateway = text;
      }
    }
    keepLowest(best, std::move(route));
  });
  return best;
}

std::optional<ProcNetworkState::Route> ProcNetworkState::ipv6DefaultRoute(std::string_view table) {
  std::optional<Route> best;
  forEachLine(table, [&](std::string_view line) {
    // destination prefix source prefix next-hop metric refcount use flags interface
    auto fields = words(line);
    if (fields.size() < 10) {
      return;
    }
    auto destination = ipv6Bytes(fields[0]);
    auto prefix = number(fields[1], 16);
    auto nextHop = ipv6Bytes(fields[4]);
    // Unlike in the IPv4 table, the metric is hexadecimal: "00000400" is 1024.
    auto metric = number(fields[5], 16);
    auto flags = number(fields[8], 16);
    if (!destination || !prefix || !nextHop || !metric || !flags) {
      return;
    }
    bool everywhere = *prefix == 0 && *destination == std::array<uint8_t, 16>{};
    // A default route on the loopback interface leads nowhere off the machine, so it is skipped
    // even when it is up.
    if (!everywhere || !(*flags & routeUp) || (*flags & routeReject) || fields[9] == "lo") {
      return;
    }
    Route route{std::nullopt, std::string(fields[9]), *metric};
    // An all-zero next hop means the route goes straight onto the link, and the gateway stays
    // empty. The bytes are in network order already and go to inet_ntop as they are.
    if (*nextHop != std::array<uint8_t, 16>{}) {
      char text[INET6_ADDRSTRLEN] = {};
      if (::inet_ntop(AF_INET6, nextHop->data(), text, sizeof text) != nullptr) {
        route.gateway = text;
      }
    }
    keepLowest(best, std::move(route));
  });
  return best;
}

std::vector<std::string> ProcNetworkState::nameServers(std::string_view resolvConf) {
  std::vector<std::string> servers;
  forEachLine(resolvConf, [&](std::string_view line) {
    auto fields = words(line);
    if (fields.size() < 2 || fields[0] != "nameserver") {
      return;  // comments (# or ;), search, options, blank lines
    }
    std::string address(fields[1]);
    std::string bare = address.substr(0, address.find('%'));  // fe80::1%wlan0
    in6_addr scratch{};
    // inet_pton takes no zone suffix, so the part before '%' is checked while the full address is
    // kept. An in6_addr has room for the four bytes of an IPv4 address too.
    if (::inet_pton(AF_INET, bare.c_str(), &scratch) == 1 ||
        ::inet_pton(AF_INET6, bare.c_str(), &scratch) == 1) {
      servers.push_back(std::move(address));
    }
  });
  return servers;
}

std::optional<std::vector<std::string>> ProcNetworkState::dnsServers() const {
  std::error_code error;
  // The error code overload keeps exists() from throwing; a failed check counts as "not there" and
  // selects resolv.conf.
  const auto& path =
      std::filesystem::exists(files_.resolvedConf, error) ? files_.resolvedConf : files_.resolvConf;
  auto text = readFile(path);
  if (!text) {
    // None means the file could not be read; a readable file that names no server gives an empty
    // list instead.
    return std::nullopt;
  }
  return nameServers(*text);
}

NetworkFacts ProcNetworkState::current() {
  auto ipv4 = readFile(files_.ipv4Routes);
  auto ipv6 = readFile(files_.ipv6Routes);
  std::optional<Route> v4 = ipv4 ? ipv4DefaultRoute(*ipv4) : std::nullopt;
  std::optional<Route> v6 = ipv6 ? ipv6DefaultRoute(*ipv6) : std::nullopt;
  if (!v4 && !v6) {
    return {};
  }
  NetworkFacts facts;
  facts.router = v4 && v4->gateway ? v4->gateway : (v6 ? v6->gateway : std::nullopt);
  // Metrics are not compared across the two families: an IPv4 route wins whatever its metric. The
  // early return above guarantees that `v6` is set when `v4` is not.
  facts.interface = v4 ? v4->interface : v6->interface;
  facts.dnsServers = dnsServers();
  return facts;
}

}  // namespace oskavel
